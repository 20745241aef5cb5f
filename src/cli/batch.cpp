/*
 * Runs a batch of numbered jobs and reports their output as a serial run would. With one thread,
 * or with at most one job, each job writes straight to the caller's streams in turn. Otherwise a
 * pool of workers takes job indices in ascending order, and each job writes into its own Tape. The
 * calling thread waits for each job in index order and replays its Tape. One mutex and condition
 * variable guard the counters `next`, `printed` and `turn` and the per-job vectors. JobTurn lets a
 * section of each job run in index order on whatever thread runs it.
 */
#include "cli/batch.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace valorix {
namespace {

// What a job wrote, as pieces of its two streams in the order written.
class Tape {
public:
    // Members are built in declaration order, so both buffers exist before the ostreams that point
    // at them. The buffers hold a reference to this Tape, and RunBatch keeps each Tape behind a
    // unique_ptr.
    Tape() : m_out(*this, false), m_err(*this, true), m_outStream(&m_out), m_errStream(&m_err) {}
    std::ostream& Out() { return m_outStream; }
    std::ostream& Err() { return m_errStream; }
    void Play(std::ostream& out, std::ostream& err) const {
        // Pieces alternate between the two streams, so interleaving survives. For example, "a" to
        // out, "b" to err and "c" to out give three pieces, replayed in that order.
        for (const auto& [toErr, text] : m_pieces) (toErr ? err : out) << text;
    }

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(Tape& tape, bool toErr) : m_tape(tape), m_toErr(toErr) {}

    protected:
        // The buffer sets no put area, so every single character arrives here and longer writes
        // arrive through xsputn. EOF is answered with a non-EOF value, which signals success
        // without appending anything.
        int_type overflow(int_type c) override {
            if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
            const char ch = traits_type::to_char_type(c);
            m_tape.Append(m_toErr, &ch, 1);
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            m_tape.Append(m_toErr, s, static_cast<size_t>(n));
            return n;
        }

    private:
        Tape& m_tape;
        bool m_toErr;
    };

    void Append(bool toErr, const char* s, size_t n) {
        // Consecutive writes to the same stream extend the last piece. For example, "ab" then "c"
        // to out make one piece "abc", and a write to err then opens a new piece.
        if (m_pieces.empty() || m_pieces.back().first != toErr) m_pieces.emplace_back(toErr, std::string());
        m_pieces.back().second.append(s, n);
    }

    std::vector<std::pair<bool, std::string>> m_pieces;
    Buffer m_out, m_err;
    std::ostream m_outStream, m_errStream;
};

// The turns of one job within the batch's shared order.
class JobTurn : public BatchTurn {
public:
    JobTurn(std::mutex& mutex, std::condition_variable& changed, size_t& turn, size_t index)
        : m_mutex(mutex), m_changed(changed), m_turn(turn), m_index(index) {}
    void Begin() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Blocks until the shared counter reaches this job's index, which happens only after every
        // earlier job has ended its turn or finished.
        m_changed.wait(lock, [this] { return m_turn == m_index; });
    }
    void End() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The counter moves only if this job holds the turn, so a second End, or an End without
        // Begin, leaves it unchanged.
        if (m_turn == m_index) ++m_turn;
        m_changed.notify_all();
    }
    // A job that did not take its turn passes it once the earlier ones have.
    void Finish() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait succeeds at once if this job already ended its turn (counter past its index).
        // Otherwise it waits for the earlier jobs and then passes the turn. For example, if job 2
        // never began, the counter moves from 2 to 3 when job 2 finishes, which releases job 3's
        // Begin.
        m_changed.wait(lock, [this] { return m_turn >= m_index; });
        if (m_turn == m_index) ++m_turn;
        m_changed.notify_all();
    }

private:
    std::mutex& m_mutex;
    std::condition_variable& m_changed;
    size_t& m_turn;
    size_t m_index;
};

// One thread alone: the jobs write straight through, one after the other.
class SerialTurn : public BatchTurn {
public:
    void Begin() override {}
    void End() override {}
};

}  // namespace

int RunBatch(size_t count, unsigned threads, const BatchJob& job, std::ostream& out, std::ostream& err) {
    int status = 0;
    // Clamps the thread count to 1..count. For example, 8 threads for 3 jobs become 3, and 0
    // threads become 1. With count 0 the result is 0, which takes the serial path and returns 0.
    threads = static_cast<unsigned>(std::min<size_t>(std::max(threads, 1u), count));
    if (threads <= 1) {
        SerialTurn turn;
        for (size_t i = 0; i < count; ++i) status = std::max(status, job(i, out, err, turn));
        return status;
    }
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;     // the next job to start
    size_t printed = 0;  // jobs printed so far
    size_t turn = 0;     // the job whose turn it is
    std::vector<std::unique_ptr<Tape>> tapes(count);
    std::vector<int> results(count, 0);
    std::vector<bool> done(count, false);
    auto work = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Jobs start in order, and no more than `threads` ahead of the printing.
                changed.wait(lock, [&] { return next >= count || next < printed + threads; });
                if (next >= count) return;
                index = next++;
                // The Tape is created under the lock because the printing thread moves it out of
                // the same vector under that lock.
                tapes[index] = std::make_unique<Tape>();
            }
            JobTurn jobTurn(mutex, changed, turn, index);
            int result;
            try {
                result = job(index, tapes[index]->Out(), tapes[index]->Err(), jobTurn);
            } catch (...) {
                // An exception from a job counts as exit status 2, and control still reaches
                // Finish, so the later jobs' turns do not stall.
                result = 2;
            }
            jobTurn.Finish();
            std::lock_guard<std::mutex> lock(mutex);
            results[index] = result;
            done[index] = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<Tape> tape;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Jobs are awaited strictly in index order. The Tape is moved out under the lock and
            // played without it, so workers keep running while output is written.
            changed.wait(lock, [&] { return done[i]; });
            tape = std::move(tapes[i]);
        }
        tape->Play(out, err);
        status = std::max(status, results[i]);
        std::lock_guard<std::mutex> lock(mutex);
        // Raising `printed` frees one start slot for the waiting workers.
        printed = i + 1;
        changed.notify_all();
    }
    // Workers return once `next` reaches `count`, so every join completes after the last job is
    // taken.
    for (std::thread& t : pool) t.join();
    return status;
}

}  // namespace valorix
