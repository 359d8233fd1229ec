#pragma once

#include "graphics/dicom_print_module.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace vemi {

// The DICOM print module of the application (see dicom_print_module).  The
// cancel flag and the association's socket are the only state shared
// between threads; they are guarded by m_lock (recursive: the owning thread
// may enter again).  A cancel shuts the socket down, so that a request
// waiting for a printer that stopped answering ends at once.
class odicom_print_module : public dicom_print_module
{
public:
    using dicom_print_module::dicom_print_module;
    ~odicom_print_module() override;

    int is_cancelled() const override;
    // A cancel asked before the job starts is kept: the job then ends
    // cancelled without asking the printer anything.  The flag is cleared
    // when the job ends.
    int print(int copies, int font_size, int original_resolution) override;
    void set_cancelled(int flag) override;

    // The socket of the job's association from its connection to just
    // before it is closed (-1: none).  The print thread's own.
    void attach_socket(int socket);
    void detach_socket();
    // After a time-out: the printer is no longer read from, so that closing
    // the association does not wait for the printer to close its side.
    void stop_reading();
    // An exchange went the time-out without progress: the connection is
    // shut down, and the toolkit's call waiting on it returns at once.
    void shut_down_connection();

    // Progress on the job's connection: bytes read or written by the print
    // thread, and bytes the printer took from what was written (the
    // connection's unsent bytes, -1 without a connection).
    void note_progress();
    std::chrono::steady_clock::time_point last_progress() const;
    long unsent_bytes() const;

    // Seconds an exchange with the printer (a request and its answer, the
    // association's negotiation, release or abort) may go without progress:
    // a large film over a slow link takes as long as it needs while bytes
    // move.
    int time_out_seconds = 30;

private:
    mutable std::recursive_mutex m_lock;
    int m_cancelled = 0; // guarded by m_lock
    int m_socket = -1;   // guarded by m_lock
    std::atomic<std::chrono::steady_clock::rep> m_last_progress{0};
};

// Width and height in centimetres of a film size ID in portrait; false for
// an ID it does not know.
bool film_size_of(const std::wstring& id, double& width, double& height);

// The box size of a film of `columns` x `rows` boxes as the film box is
// sent: the film's sides swapped when `orientation` is not exactly
// "PORTRAIT" (it is then sent as LANDSCAPE); 0 x 0 for an unknown size.
print_box_size box_size_of(const std::wstring& film_size_id, const std::wstring& orientation, int columns, int rows);

} // namespace vemi
