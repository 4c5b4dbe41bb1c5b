#!/usr/bin/env python3
"""Writes long seed inputs of the two notification fuzzers, as large as each reader takes, into a folder given as
the first argument (default: build-fuzz/notification-seeds), in answer/ (service answers up to the request's 1 MiB
cap) and cache/ (cache files up to the reader's 4 MiB cap). They are too large to keep in the tree beside the small
seeds of corpus-answer/ and corpus-cache/. Shapes: one picture or one unused field as long as the answer; bodies of
control characters or of characters beyond U+FFFF (six and twelve bytes each once the cache writes them); as many
small notifications, or property names in one object, as fit; texts the decoder has to repair (bells, escaped
surrogates); and cache files of one huge record and of many records as an earlier version wrote them."""

import json
import pathlib
import struct
import sys

ANSWER_CAP = 1024 * 1024
FILE_CAP = 4 * 1024 * 1024


def answer_of(element_at, cap=ANSWER_CAP):
    parts, size, i = [], 2, 0
    while True:
        element = element_at(i)
        if element is None or size + len(element.encode()) + 1 > cap:
            break
        parts.append(element)
        size += len(element.encode()) + 1
        i += 1
    return ("[" + ",".join(parts) + "]").encode()


def one(field, text):
    return answer_of(lambda i: '{"id":"a","%s":"%s"}' % (field, text) if i == 0 else None)


def bodies(unit, count):
    return answer_of(lambda i: '{"id":"n%d","publicationTime":%d,"body":"%s"}' % (i, 1700000000000 + i, unit * count))


def many_names():
    out, i = ['[{"id":"a"'], 0
    size = len(out[0])
    while size < ANSWER_CAP - 32:
        part = ',"p%d":0' % i
        out.append(part)
        size += len(part)
        i += 1
    return ("".join(out) + "}]").encode()


def framed(records):
    return b"".join(struct.pack("<Q", len(r)) + r for r in records)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-fuzz/notification-seeds")
    answers = {
        "picture": one("imageBase64", "QUJD" * ((ANSWER_CAP - 64) // 4)),
        "unused-field": one("metaJson", "m" * (ANSWER_CAP - 64)),
        "repaired-text": one("body", "x\x07\\ud800" * ((ANSWER_CAP - 64) // 8)),
        "control-bodies": bodies("\x01", 10000),
        "astral-bodies": bodies("\U0001F600", 10000),
        "many-small": answer_of(lambda i: '{"id":"n%d","title":"t"}' % i),
        "many-names": many_names(),
    }
    huge = ('{"id":"big","body":"%s"}' % ("x\x07\\ud800" * ((FILE_CAP - 64) // 8))).encode()
    old_format = json.dumps({"id": "o", "productId": "p", "metaJson": "{}", "title": "t", "body": "b"}).encode()
    caches = {
        "one-huge-record": framed([huge]),
        "many-old-records": framed([old_format] * ((FILE_CAP - 64) // (len(old_format) + 8))),
    }

    for folder, seeds in (("answer", answers), ("cache", caches)):
        (out / folder).mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (out / folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
