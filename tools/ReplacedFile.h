#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace hush::render
{
    /** A file that a render replaces by renaming a new file over it: whether that rename can work, and what of the
        file the new one keeps: its owner and group (as far as the process may give them), its mode, its access
        control list and its user.* extended attributes. The new file is never more open than the one it
        replaces. Used by CheckedFileWriter, which reads the file when it starts (so that one gone by the end is
        still kept as it was) and again at the end (to take what changed meanwhile). */
    class ReplacedFile
    {
    public:
        /** The regular file at path (a link followed) as it is now, or nothing when there is none. */
        static std::optional<ReplacedFile> read (const std::string& path);

        /** Why a file cannot be renamed over this one although it can be written: another user's file in a sticky
            folder, a mount point. Empty when it can. */
        juce::String whyItCannotBeReplaced() const;

        /** Gives the new file, open at descriptor and this process's own, what it keeps of this one. Where the
            access control list cannot be set, the group bits grant no more than the owning group's own entry in
            it; a list the new file took from its folder's default goes when this file had none. */
        void passOnTo (int descriptor) const;

    private:
        mode_t modeWithoutAccessList() const;

        std::string path;
        struct stat info {};
        // The list as the system stores it, in the attribute system.posix_acl_access.
        std::optional<std::string> accessList;
        std::vector<std::pair<std::string, std::string>> userAttributes;
    };
}
