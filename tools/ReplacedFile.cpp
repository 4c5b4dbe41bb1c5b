#include "ReplacedFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace hush::render
{
    namespace
    {
        constexpr const char* accessListName = "system.posix_acl_access";

        // The value the call stores, retried while the attribute grows between asking its size and reading it.
        template <typename Call>
        std::optional<std::string> readGrowing (Call&& call)
        {
            for (int attempt = 0; attempt < 8; ++attempt)
            {
                const auto size = call (nullptr, 0);

                if (size < 0)
                    return std::nullopt;

                std::string value ((size_t) size, '\0');
                const auto read = call (value.data(), value.size());

                if (read >= 0)
                {
                    value.resize ((size_t) read);
                    return value;
                }

                if (errno != ERANGE)
                    return std::nullopt;
            }

            return std::nullopt;
        }

        // The permissions of the owning group's own entry in a list as the system stores it: a version, then
        // entries of a 16-bit tag, 16-bit permissions and a 32-bit id, all little-endian.
        std::optional<unsigned int> owningGroupsEntry (const std::string& list)
        {
            constexpr unsigned int groupObject = 0x04;
            const auto byteAt = [&list] (size_t i) { return (unsigned int) (unsigned char) list[i]; };

            for (size_t at = 4; at + 8 <= list.size(); at += 8)
                if ((byteAt (at) | byteAt (at + 1) << 8) == groupObject)
                    return (byteAt (at + 2) | byteAt (at + 3) << 8) & 07u;

            return std::nullopt;
        }

        std::string folderOf (const std::string& path)
        {
            const auto slash = path.rfind ('/');
            return slash == std::string::npos ? std::string (".") : path.substr (0, slash + 1);
        }
    }

    std::optional<ReplacedFile> ReplacedFile::read (const std::string& path)
    {
        ReplacedFile file;
        file.path = path;

        if (::stat (path.c_str(), &file.info) != 0 || ! S_ISREG (file.info.st_mode))
            return std::nullopt;

        // A file system without extended attributes lists none.
        const auto names = readGrowing ([&] (char* buffer, size_t size) { return ::listxattr (path.c_str(), buffer, size); });

        for (size_t start = 0; names.has_value() && start < names->size();)
        {
            const std::string name (names->c_str() + start);
            start += name.size() + 1;

            if (name != accessListName && name.rfind ("user.", 0) != 0)
                continue;

            const auto value = readGrowing ([&] (char* buffer, size_t size) { return ::getxattr (path.c_str(), name.c_str(), buffer, size); });

            if (! value.has_value())
                continue;

            if (name == accessListName)
                file.accessList = value;
            else
                file.userAttributes.emplace_back (name, *value);
        }

        return file;
    }

    juce::String ReplacedFile::whyItCannotBeReplaced() const
    {
        const auto instead = "; write into it through a descriptor instead (/dev/stdout > FILE)";
        const auto folder = folderOf (path);
        struct stat folderInfo {};

        if (::stat (folder.c_str(), &folderInfo) != 0)
            return {};

        // Only the file's owner, the folder's, or root may rename over a file in a sticky folder.
        const auto user = ::geteuid();

        if ((folderInfo.st_mode & S_ISVTX) != 0 && user != 0 && info.st_uid != user && folderInfo.st_uid != user)
            return juce::String ("it is another user's file in a sticky folder, where only its owner may replace it") + instead;

        // A file mounted over another (bind-mounted into a container, say) is no name a rename can take over; one
        // of the same file system as its folder is known only by the system's mark.
        struct statx extended {};
        const bool marked = ::statx (AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &extended) == 0
                            && (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
        const bool mountPoint = marked ? (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 : info.st_dev != folderInfo.st_dev;

        if (mountPoint)
            return juce::String ("it is a mount point, which cannot be replaced") + instead;

        return {};
    }

    mode_t ReplacedFile::modeWithoutAccessList() const
    {
        const auto mode = info.st_mode & 07777;

        if (! accessList.has_value())
            return mode;

        // With a list, the group bits are its mask, which may grant the owning group more than its own entry.
        const auto groupEntry = owningGroupsEntry (*accessList).value_or (0);
        return (mode & ~(mode_t) S_IRWXG) | (mode & ((mode_t) groupEntry << 3));
    }

    void ReplacedFile::passOnTo (int descriptor) const
    {
        // Only root may give a file away; any owner may pass it to one of its own groups. Failing either leaves
        // the file its owner's alone.
        const auto owned = ::fchown (descriptor, ::geteuid() == 0 ? info.st_uid : (uid_t) -1, info.st_gid);

        // While the file is still its owner's to change, whatever mode it is to have.
        for (const auto& [name, value] : userAttributes)
            ::fsetxattr (descriptor, name.c_str(), value.data(), value.size(), 0);

        if (! accessList.has_value())
            ::fremovexattr (descriptor, accessListName);

        // After the owner: a change of owner clears the set-user and set-group bits. The list then sets the group
        // bits to its mask; where it cannot be set, they stay the owning group's own.
        const auto moded = ::fchmod (descriptor, modeWithoutAccessList());

        if (accessList.has_value())
            ::fsetxattr (descriptor, accessListName, accessList->data(), accessList->size(), 0);

        juce::ignoreUnused (owned, moded);
    }
}
