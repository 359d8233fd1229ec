#pragma once

#include "core/object.h"

#include <functional>
#include <string>

namespace vemi {

// Writes exported studies to a CD or DVD: files are copied into the staging
// folder, then its content is burnt to the blank disc in the recorder.  Holds
// no state: every operation asks the machine again.  The database page's
// "Create CD" command and its export use it.
class optical_drive : public base
{
public:
    using base::base;
    // The staging folder (made when missing); empty when there is none.
    virtual std::wstring get_staging_folder() = 0;
    // True when the staging folder is empty afterwards (or there is none).
    virtual bool clear_staging_folder() = 0;
    // Starts burning the staging folder's content to the recorder's disc;
    // true when the burn was started.
    virtual bool burn() = 0;
    virtual bool has_recorder() = 0;
    // What keeps a burn from starting now, the first found in this order.
    enum class burn_obstacle
    {
        none,
        no_staging_folder, // the staging folder cannot be made or is refused
        no_program,        // the burning program is not installed
        no_recorder,       // no drive writes discs
    };
    virtual burn_obstacle find_burn_obstacle()
    {
        if (get_staging_folder().empty())
            return burn_obstacle::no_staging_folder;
        return has_recorder() ? burn_obstacle::none : burn_obstacle::no_recorder;
    }
    // Where the staging folder is, also when it cannot be used (empty when
    // there is no place for it at all).
    virtual std::wstring get_staging_folder_place() { return get_staging_folder(); }
    // True while a started burn runs.
    virtual bool is_burning() { return false; }
    // Asks a running burn to stop (the program quits): the burning program
    // is ended and the staged files are kept for the next disc.  Does not
    // wait for the burn's end.
    virtual void stop_burn() {}
    // True when the recorder's disc could be asked; `blank` becomes 1 for a
    // blank disc and is left 0 otherwise.  Waits for the drive: not for the
    // GUI thread (check_media is).
    virtual bool is_blank_media(int& blank) = 0;
    // Asks the recorder's disc as is_blank_media does and calls `done` with
    // its two answers on the GUI thread, never waiting there for the drive.
    // Here it asks at once, on the calling thread.
    virtual void check_media(std::function<void(bool readable, int blank)> done)
    {
        int blank = 0;
        const bool readable = is_blank_media(blank);
        done(readable, blank);
    }
};

} // namespace vemi
