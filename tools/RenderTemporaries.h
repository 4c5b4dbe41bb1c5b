#pragma once

#include <string>
#include <string_view>

namespace hush::render
{
    /** The unfinished files a render writes beside the files it replaces, named "." + the target's name (cut
        short, at a character's end, where the whole would pass the folder's longest name) + ".hush-render-" + 8
        hex digits + ".part": hidden, so a crash leaves no clutter in a listing, and marked so
        that what a crash left can be told from anything else. A render holds a lock on each of its own for as long
        as it writes them, so that another render's clean-up can tell a stopped render's files (a suspended laptop,
        SIGSTOP) from a dead one's. */
    namespace RenderTemporaries
    {
        /** A fresh name, of at most longest bytes, for a temporary of the file called name. */
        std::string nameFor (const std::string& name, size_t longest);

        /** True for a name nameFor could have made. */
        bool isTemporaryName (std::string_view name);

        /** Marks the open temporary as a live render's until the descriptor is closed. */
        void holdAsLive (int descriptor);

        /** Removes what renders ended by SIGKILL or a power cut left in the folder: a regular file of this user's
            with a temporary's name and no other name, untouched for a day, that no live render holds. */
        void removeStale (const std::string& folder);
    }
}
