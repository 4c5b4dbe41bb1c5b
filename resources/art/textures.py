"""Surface textures for the bitmaps: grain, brushed metal, enamel speckle and wood, made with numpy from
fixed seeds so that every run gives the same pixels."""

import numpy as np
from PIL import Image


def _box_blur_1d(a, radius, axis):
    if radius < 1:
        return a
    k = 2 * radius + 1
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius + 1, radius)
    p = np.pad(a, pad, mode="wrap")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(k, k + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / k).astype(np.float32)


def grain(h, w, seed, sigma=1.0):
    return np.random.default_rng(seed).normal(0.0, sigma, (h, w)).astype(np.float32)


def brushed(h, w, seed, length=60, horizontal=True):
    """Streaks of a brushed surface, unit variance."""
    g = grain(h, w, seed)
    b = _box_blur_1d(g, length, axis=1 if horizontal else 0)
    b = b / (b.std() + 1e-6)
    return b


def speckle(h, w, seed):
    """Fine enamel speckle: mostly smooth, with a soft mottle."""
    g = grain(h, w, seed)
    m = _box_blur_1d(_box_blur_1d(grain(h, w, seed + 1), 9, 0), 9, 1)
    m = m / (m.std() + 1e-6)
    return 0.6 * g + 0.8 * m


def wood(h, w, seed):
    """Vertical wood grain for the side cheeks."""
    rng = np.random.default_rng(seed)
    x = np.arange(w, dtype=np.float32)[None, :]
    y = np.arange(h, dtype=np.float32)[:, None]
    wave = np.sin(y / 37.0 + rng.uniform(0, 6)) * 2.0 + np.sin(y / 113.0) * 3.0
    rings = np.sin((x + wave) * 1.7 + rng.uniform(0, 6)) * 0.6 + np.sin((x + wave * 0.5) * 4.3) * 0.3
    streak = brushed(h, w, seed + 5, length=40, horizontal=False)
    return rings + 0.5 * streak


def apply(img, field, amount, mask=None):
    """Adds field * amount (in 0..255 levels) to the colour channels of an RGBA image."""
    a = np.asarray(img.convert("RGBA"), dtype=np.float32).copy()
    d = field[..., None] * amount
    if mask is not None:
        d = d * mask[..., None]
    a[..., :3] = np.clip(a[..., :3] + d, 0, 255)
    return Image.fromarray(a.astype(np.uint8), "RGBA")


def vignette(img, strength, cx=0.5, cy=0.45):
    a = np.asarray(img.convert("RGBA"), dtype=np.float32).copy()
    h, w = a.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    dx = (xx / w - cx) * 1.0
    dy = (yy / h - cy) * (h / w) * 2.2
    r = np.sqrt(dx * dx + dy * dy)
    f = 1.0 - strength * np.clip(r - 0.25, 0, None) ** 1.5
    a[..., :3] *= f[..., None]
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "RGBA")
