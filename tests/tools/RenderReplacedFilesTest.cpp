// What a file hush-render replaces keeps (mode, group, owner, access control list, user attributes), and the
// files it can write but never replace (another user's in a sticky folder, a mount point), refused before the work.

#include "RenderToolSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace hush::test;

namespace
{
    constexpr uid_t nobody = 65534;
    constexpr const char* accessListName = "system.posix_acl_access";

    // An access control list as the system stores it in an attribute: a version, then one entry per tag in the
    // system's order, each a 16-bit tag, 16-bit permissions and a 32-bit id, little-endian.
    enum Tag : std::uint16_t { owner = 0x01, namedUser = 0x02, owningGroup = 0x04, mask = 0x10, others = 0x20 };

    struct AccessEntry
    {
        Tag tag;
        std::uint16_t permissions;
        std::uint32_t id = 0xffffffff;
    };

    std::string accessList (std::initializer_list<AccessEntry> entries)
    {
        std::string list;
        const auto put = [&list] (std::uint32_t value, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
                list.push_back ((char) ((value >> (8 * i)) & 0xff));
        };

        put (2, 4);

        for (const auto& entry : entries)
        {
            put (entry.tag, 2);
            put (entry.permissions, 2);
            put (entry.id, 4);
        }

        return list;
    }

    // An attribute's value, or nothing when the file has none of that name.
    std::optional<std::string> attribute (const juce::File& file, const char* name)
    {
        char value[4096];
        const auto size = ::getxattr (file.getFullPathName().toRawUTF8(), name, value, sizeof (value));
        return size >= 0 ? std::make_optional (std::string (value, (size_t) size)) : std::nullopt;
    }

    bool setAttribute (const juce::File& file, const char* name, const std::string& value)
    {
        return ::setxattr (file.getFullPathName().toRawUTF8(), name, value.data(), value.size(), 0) == 0;
    }

    // The command, run as the user nobody with the given groups (its own only, when none).
    juce::StringArray asNobody (const juce::StringArray& command, const juce::String& groups = {})
    {
        juce::StringArray all { "setpriv", "--reuid=" + juce::String (nobody), "--regid=" + juce::String (nobody),
                                groups.isEmpty() ? juce::String ("--clear-groups") : "--groups=" + groups };
        all.addArray (command);
        return all;
    }

    // A copy of the tool in the test's folder, which the user nobody can reach: the build may lie in a folder
    // only its owner may enter (a clone made in a folder of mktemp -d, say).
    juce::String renderNobodyCanReach (const juce::File& folder)
    {
        const auto copy = folder.getChildFile ("hush-render");

        if (! copy.existsAsFile() && juce::File (HUSH_RENDER_PATH).copyFileTo (copy))
            ::chmod (copy.getFullPathName().toRawUTF8(), 0755);

        return copy.getFullPathName();
    }

    // Why that copy cannot be run as another user here, or empty.
    juce::String whyNobodyCannotRun (const juce::String& render)
    {
        if (::geteuid() != 0)
            return "only root can run a program as another user";

        // Through a shell, as the tests run it, which looks for itself whether the user may run the file.
        const auto trial = runCommand (asNobody ({ "bash", "-c", "\"$0\" --help", render }));
        return trial.exitCode == 0 ? juce::String() : "the user nobody cannot run " + render + ": " + trial.output;
    }
}

TEST_F (RenderFixture, AReplacedFileKeepsItsModeGroupAndOwner)
{
    const bool root = ::geteuid() == 0;
    const auto umask = ::umask (0);
    ::umask (umask);

    struct Case
    {
        const char* name;
        mode_t mode;   // 0: a new file
    };

    // Set-group-ID and sticky bits too, which a change of owner clears.
    const Case cases[] = { { "private", 0600 }, { "group-readable", 0640 }, { "group-writable", 0664 },
                           { "shared-folder-like", 02775 }, { "sticky", 01644 }, { "new", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = file ((juce::String (c.name) + ".wav").toRawUTF8()), state = file ((juce::String (c.name) + ".state").toRawUTF8());

        for (const auto& target : { audio, state })
        {
            if (c.mode == 0)
                continue;

            target.replaceWithText ("the previous version");

            // Given away to nobody, which only root can do; a replacement must not take the file back.
            if (root)
                ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), nobody, nobody), 0);

            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);
        }

        const auto result = runRender ({ "--seconds", "0.1", "--out", audio.getFullPathName(), "--state-out", state.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        for (const auto& target : { audio, state })
        {
            const auto info = statusOf (target);
            EXPECT_NE (target.loadFileAsString(), "the previous version");
            EXPECT_EQ (info.st_mode & 07777, c.mode != 0 ? c.mode : (0666 & ~umask)) << target.getFileName();

            if (root && c.mode != 0)
            {
                EXPECT_EQ (info.st_uid, nobody) << target.getFileName();
                EXPECT_EQ (info.st_gid, nobody) << target.getFileName();
            }
        }
    }
}

TEST_F (RenderFixture, AMemberOfAFilesGroupWhoReplacesAnotherUsersFileKeepsItsGroup)
{
    const auto render = renderNobodyCanReach (folder);

    if (const auto why = whyNobodyCannotRun (render); why.isNotEmpty())
        GTEST_SKIP() << why;

    // root's file, shared with a group that nobody is a member of, in a folder anyone may write.
    constexpr gid_t group = 4321;
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto shared = file ("shared.wav");
    shared.replaceWithText ("the previous version");
    ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), 0, group), 0);
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0664), 0);

    const auto result = runCommand (asNobody ({ render, "--seconds", "0.1", "--out", shared.getFullPathName() }, juce::String (group)));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Only root may give a file away: the new file is nobody's, in the group it had, with its mode.
    const auto info = statusOf (shared);
    EXPECT_NE (shared.loadFileAsString(), "the previous version");
    EXPECT_EQ (info.st_uid, nobody);
    EXPECT_EQ (info.st_gid, group);
    EXPECT_EQ (info.st_mode & 07777, 0664u);
}

TEST_F (RenderFixture, AReplacedFileKeepsItsAccessListAndUserAttributes)
{
    // Its owner and the user nobody may read and write it; its owning group may only read it. The mode's group
    // bits are the list's mask (rw-).
    const auto list = accessList ({ { owner, 6 }, { namedUser, 6, nobody }, { owningGroup, 4 }, { mask, 6 }, { others, 0 } });
    const auto audio = file ("a.wav"), state = file ("a.state");

    for (const auto& target : { audio, state })
    {
        target.replaceWithText ("the previous version");
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

        if (! setAttribute (target, accessListName, list))
            GTEST_SKIP() << "no access control lists in " << folder.getFullPathName() << ": " << std::strerror (errno);

        ASSERT_TRUE (setAttribute (target, "user.origin", "take 1")) << std::strerror (errno);
        ASSERT_TRUE (setAttribute (target, "user.empty", "")) << std::strerror (errno);
    }

    const auto before = statusOf (audio);
    ASSERT_EQ (before.st_mode & 0777, 0660u);

    const auto result = runRender ({ "--seconds", "0.1", "--out", audio.getFullPathName(), "--state-out", state.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const auto& target : { audio, state })
    {
        SCOPED_TRACE (target.getFileName());
        EXPECT_NE (statusOf (target).st_ino, before.st_ino);
        EXPECT_EQ (statusOf (target).st_mode, before.st_mode);
        EXPECT_EQ (attribute (target, accessListName), list);
        EXPECT_EQ (attribute (target, "user.origin"), "take 1");
        EXPECT_EQ (attribute (target, "user.empty"), "");
    }
}

TEST_F (RenderFixture, WhereTheAccessListCannotBeSetTheOwningGroupGetsOnlyItsOwnEntry)
{
    const auto list = accessList ({ { owner, 6 }, { namedUser, 6, nobody }, { owningGroup, 4 }, { mask, 6 }, { others, 0 } });
    const auto target = file ("a.wav");
    target.replaceWithText ("the previous version");
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    if (! setAttribute (target, accessListName, list))
        GTEST_SKIP() << "no access control lists in " << folder.getFullPathName() << ": " << std::strerror (errno);

    // In a user namespace that maps only root, the list's named user has no id, and the system refuses to set it.
    const auto inNamespace = [] (const juce::StringArray& command)
    {
        juce::StringArray all { "unshare", "--user", "--map-root-user" };
        all.addArray (command);
        return runCommand (all);
    };

    if (const auto trial = inNamespace ({ "true" }); trial.exitCode != 0)
        GTEST_SKIP() << "no user namespace can be made here: " << trial.output;

    const auto result = inNamespace ({ HUSH_RENDER_PATH, "--seconds", "0.1", "--out", target.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The group bits were the mask, rw-; the owning group's own entry grants r--.
    EXPECT_NE (target.loadFileAsString(), "the previous version");
    EXPECT_EQ (statusOf (target).st_mode & 07777, 0640u);
    EXPECT_EQ (attribute (target, accessListName), std::nullopt);
}

TEST_F (RenderFixture, AFolderWithADefaultListGivesItToNewFilesOnly)
{
    const auto shared = file ("shared");
    shared.createDirectory();
    const auto old = shared.getChildFile ("old.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", old.getFullPathName() }).exitCode, 0);

    const auto defaults = accessList ({ { owner, 7 }, { namedUser, 6, nobody }, { owningGroup, 5 }, { mask, 7 }, { others, 5 } });

    if (! setAttribute (shared, "system.posix_acl_default", defaults))
        GTEST_SKIP() << "no access control lists in " << folder.getFullPathName() << ": " << std::strerror (errno);

    // What the system gives a file made there as the render makes a new one.
    const auto probe = shared.getChildFile ("probe");
    ::close (::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    const auto inherited = attribute (probe, accessListName);
    ASSERT_TRUE (inherited.has_value());

    const auto made = shared.getChildFile ("new.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", made.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", old.getFullPathName() }).exitCode, 0);

    EXPECT_EQ (attribute (made, accessListName), inherited);
    EXPECT_EQ (statusOf (made).st_mode, statusOf (probe).st_mode);
    // The file replaced had no list, and its replacement has none either.
    EXPECT_EQ (attribute (old, accessListName), std::nullopt);
}

TEST_F (RenderFixture, AnotherUsersFileInAStickyFolderIsRefusedBeforeTheRender)
{
    const auto render = renderNobodyCanReach (folder);

    if (const auto why = whyNobodyCannotRun (render); why.isNotEmpty())
        GTEST_SKIP() << why;

    // A folder like /tmp: anyone may make files in it, and only a file's owner may remove or replace it.
    const auto sticky = file ("sticky");
    sticky.createDirectory();
    ASSERT_EQ (::chmod (sticky.getFullPathName().toRawUTF8(), 01777), 0);

    const auto theirs = sticky.getChildFile ("theirs.wav"), mine = sticky.getChildFile ("mine.wav");
    theirs.replaceWithText ("root's");
    ASSERT_EQ (::chmod (theirs.getFullPathName().toRawUTF8(), 0666), 0);
    mine.replaceWithText ("nobody's");
    ASSERT_EQ (::chown (mine.getFullPathName().toRawUTF8(), nobody, nobody), 0);

    // Long enough to report its progress, which a refusal before the render never shows.
    for (const char* option : { "--out", "--state-out" })
    {
        SCOPED_TRACE (option);
        juce::StringArray command { render, "--seconds", "2", "--out", sticky.getChildFile ("made.wav").getFullPathName() };
        command.addArray ({ option, theirs.getFullPathName() });
        const auto refused = runCommand (asNobody (command));
        EXPECT_TRUE (isOneErrorLine (refused)) << refused.output;
        EXPECT_TRUE (refused.output.contains ("sticky") && refused.output.contains ("/dev/stdout > FILE")) << refused.output;
        EXPECT_EQ (theirs.loadFileAsString(), "root's");
        EXPECT_EQ (namesIn (sticky), juce::StringArray ({ "mine.wav", "theirs.wav" })) << namesIn (sticky).joinIntoString (" ");
    }

    // What the refusal offers instead works, and so does replacing a file of one's own.
    const auto through = runCommand (asNobody ({ "bash", "-c", "\"$0\" --seconds 0.1 --out /dev/stdout > \"$1\"", render,
                                                 theirs.getFullPathName() }));
    ASSERT_EQ (through.exitCode, 0) << through.output;
    EXPECT_EQ (readWav (theirs)->lengthInSamples, 4800);
    EXPECT_EQ (statusOf (theirs).st_uid, 0u);

    const auto own = runCommand (asNobody ({ render, "--seconds", "0.1", "--out", mine.getFullPathName() }));
    ASSERT_EQ (own.exitCode, 0) << own.output;
    EXPECT_EQ (readWav (mine)->lengthInSamples, 4800);
}

TEST_F (RenderFixture, AFileThatIsAMountPointIsRefusedBeforeTheRender)
{
    const auto source = file ("source.wav"), mounted = file ("mounted.wav");
    source.replaceWithText ("the mounted file");
    mounted.replaceWithText ("the file under the mount");

    // A file bind-mounted over another, as into a container, in a mount namespace of the command's own.
    const auto inNamespace = [&] (const juce::String& command)
    {
        return runCommand ({ "unshare", "--mount", "--propagation", "private", "bash", "-c",
                             "mount --bind \"$1\" \"$2\" || exit 99; " + command, HUSH_RENDER_PATH,
                             source.getFullPathName(), mounted.getFullPathName() });
    };

    if (const auto trial = inNamespace ("true"); trial.exitCode != 0)
        GTEST_SKIP() << "no bind mount in a mount namespace of its own here: " << trial.output;

    for (const char* option : { "--out", "--state-out" })
    {
        SCOPED_TRACE (option);
        const auto refused = inNamespace (juce::String ("exec \"$0\" --seconds 2 --out \"$2.other\" ") + option + " \"$2\"");
        EXPECT_TRUE (isOneErrorLine (refused)) << refused.output;
        EXPECT_TRUE (refused.output.contains ("mount point") && refused.output.contains ("/dev/stdout > FILE")) << refused.output;
        EXPECT_EQ (source.loadFileAsString(), "the mounted file");
        EXPECT_EQ (mounted.loadFileAsString(), "the file under the mount");
        EXPECT_EQ (namesIn (folder), juce::StringArray ({ "mounted.wav", "source.wav" })) << namesIn (folder).joinIntoString (" ");
    }

    // Written through a descriptor, the render goes into the mounted file.
    const auto through = inNamespace ("exec \"$0\" --seconds 0.1 --out /dev/stdout > \"$2\"");
    ASSERT_EQ (through.exitCode, 0) << through.output;
    EXPECT_EQ (readWav (source)->lengthInSamples, 4800);
}
