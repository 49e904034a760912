// Persistence of the simulated system: parse once per version of the file,
// reload and re-apply pending changes when it changed underneath, and write
// atomically (temporary file renamed over PATH) under PATH.lock.
#include "platform/sim/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sim/json_load.h"
#include "platform/sim/live_owner.h"
#include "platform/sim/store_lock.h"

namespace {

constexpr off_t kMaxFileBytes = off_t{256} << 20;
constexpr const char* kTooLarge = "larger than 256 MiB";

// What identifies one version of the file without reading it.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

struct Store {
    std::string name;  // as the caller gave it, for messages
    std::string path;  // the file it names, symlinks resolved once
    FileStamp stamp;
    std::chrono::steady_clock::time_point checkedAt{};
    bool lookAgain = true;
    struct stat file {};  // owner, group and mode, as last seen
    SimModel model;
    std::vector<SimOp> pending;
    bool leftoversSwept = false;  // once per process: only writers killed leave them
    // The lock on the file itself, held from the first look until a wait or
    // the end (-1 with `holding` when the caller may not write the file).
    int runFd = -1;
    bool holding = false;
    int lockScopes = 0;  // StoreLock objects alive
};

// Pending changes past this many are written at once (outside a StoreLock),
// so that a long wait on the virtual clock keeps no unbounded list.
constexpr std::size_t kMaxPending = 100000;

// Never destroyed: the document of a large system takes as long to free as
// to parse, and the process ends right after the last write-back.
Store& store = *new Store;

FileStamp stamp_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec),
            st.st_mtim.tv_nsec};
}

std::string os_error() { return std::strerror(errno); }

// Reads only a regular file, and none larger than kMaxFileBytes: a FIFO would
// block for ever and a device could be read until memory runs out.
bool read_file(const std::string& path, std::string* text, struct stat* st, std::string* fault) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 || fstat(fd, st) != 0) {
        *fault = os_error();
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(st->st_mode) || st->st_size > kMaxFileBytes || st->st_nlink > 1) {
        // A write replaces the file: another name of it would keep the old one.
        *fault = !S_ISREG(st->st_mode) ? "not a regular file"
                 : st->st_nlink > 1    ? "has more than one hard link"
                                       : kTooLarge;
        close(fd);
        return false;
    }
    text->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *fault = os_error();
            close(fd);
            return false;
        }
        if (n == 0) break;
        text->append(buf, static_cast<std::size_t>(n));
        // It may grow while it is read.
        if (text->size() > static_cast<std::size_t>(kMaxFileBytes)) {
            *fault = kTooLarge;
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

// Takes the text and lets go of it once the document is built: the indexes
// then grow where the text was.
bool parse_model(std::string text, SimModel* m, std::string* fault) {
    if (!json_load(text, &m->doc, &m->events, fault)) return false;
    std::string().swap(text);
    return model_check(m->doc, fault) && model_index(*m, fault);
}

// Reads the file as it is now and applies the pending changes to it.
void reload() {
    std::string text, fault;
    struct stat st;
    if (!read_file(store.path, &text, &st, &fault)) store_fatal(store.name, fault);
    SimModel fresh;
    if (!parse_model(std::move(text), &fresh, &fault)) store_fatal(store.name, fault);
    for (const SimOp& op : store.pending) {
        if (!op_apply(fresh, op, &fault)) store_fatal(store.name, fault);
    }
    store.model = std::move(fresh);
    store.stamp = stamp_of(st);
    store.file = st;
}

// A file looked at less than a millisecond ago counts as unchanged, so a walk
// over thousands of records costs one stat, not thousands. After this process
// waited, and under the lock, it is always looked at again.
constexpr auto kRecheckAfter = std::chrono::milliseconds(1);

// Locks the file unless this process holds it: what it reads from here on
// and decides on cannot change under it, except by a program from outside.
bool take_lock(std::string* fault) {
    if (store.holding) return true;
    if (!run_lock_take(store.path, &store.runFd, fault)) return false;
    store.holding = true;
    store.lookAgain = true;
    return true;
}

void hold_lock() {
    std::string fault;
    if (!take_lock(&fault)) store_fatal(store.name, fault);
}

void let_go() {
    if (store.runFd >= 0) close(store.runFd);
    store.runFd = -1;
    store.holding = false;
    store.lookAgain = true;
}

void sync_with_file(bool always) {
    hold_lock();
    auto now = std::chrono::steady_clock::now();
    if (!always && !store.lookAgain && now - store.checkedAt < kRecheckAfter) return;
    store.checkedAt = now;
    store.lookAgain = false;
    struct stat st;
    if (stat(store.path.c_str(), &st) != 0) store_fatal(store.name, os_error());
    if (stamp_of(st) != store.stamp) reload();
    store.file = st;  // a chmod or chown leaves the stamp as it was
}

// The temporary file of process `pid`: PATH.PID.tmp, beside PATH.
std::string temporary_name(long long pid) {
    return store.path + "." + std::to_string(pid) + ".tmp";
}

// Removes the temporary files that processes which ended half way through a
// write left behind. Only called under the lock, so no live writer is harmed.
void remove_leftovers() {
    std::string dir = ".", base = store.path;
    std::size_t slash = store.path.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : store.path.substr(0, slash);
        base = store.path.substr(slash + 1);
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::string prefix = base + ".";
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() <= prefix.size() + 4 || name.substr(0, prefix.size()) != prefix ||
            name.substr(name.size() - 4) != ".tmp")
            continue;
        std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        long long pid = std::stoll(std::string(digits));
        if (pid == getpid() || owner_alive({pid, 0})) continue;
        unlink((dir + "/" + std::string(name)).c_str());
    }
    closedir(d);
}

[[noreturn]] void write_failed(const std::string& fault) {
    store_fatal(store.name, "cannot write: " + fault);
}

// Root may write anything; it still leaves alone a file that nobody may write.
bool may_write() {
    if (faccessat(AT_FDCWD, store.path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    return geteuid() != 0 || (store.file.st_mode & 0222) != 0;
}

// The new file gets the old one's owner, group and mode; where the caller
// cannot give the owner, it keeps the group if it may.
bool keep_owner_and_mode(int fd) {
    const struct stat& old = store.file;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The caller's own group: as the file would have if written anew.
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// The file's text goes straight to the temporary file through a small
// buffer: a large system's text is never held whole beside its document.
class FileOutput : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit FileOutput(int fd) : fd_(fd) {}
    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char* s, std::size_t n) override {
        written_ += n;
        if (n > sizeof buffer_ - used_) flush();
        if (n >= sizeof buffer_) {
            put(s, n);
            return;
        }
        std::memcpy(buffer_ + used_, s, n);
        used_ += n;
    }
    // true when every byte reached the file; else errno is set.
    bool finish() {
        flush();
        errno = error_;
        return error_ == 0;
    }
    std::uint64_t written() const { return written_; }
    // The next run would refuse a file larger than this.
    bool too_large() const { return written_ > static_cast<std::uint64_t>(kMaxFileBytes); }

private:
    void flush() {
        put(buffer_, used_);
        used_ = 0;
    }
    void put(const char* s, std::size_t n) {
        if (error_ != 0 || too_large()) return;
        while (n > 0) {
            ssize_t done = write(fd_, s, n);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                error_ = done < 0 ? errno : EIO;
                return;
            }
            s += done;
            n -= static_cast<std::size_t>(done);
        }
    }

    int fd_;
    int error_ = 0;
    std::uint64_t written_ = 0;
    std::size_t used_ = 0;
    char buffer_[65536];
};

// The model as the file's text: compact (a third faster to write and to
// parse again than indented), the keys in the document's order, as a dump of
// the whole would put them, the event log at its key's place. Bytes that are
// not UTF-8 (CP850 arguments, say) become U+FFFD rather than making the whole
// file unwritable.
// Returns where the log's ']' went, or npos without a log.
std::size_t write_text(const SimModel& m, const std::shared_ptr<FileOutput>& out) {
    std::size_t close = std::string::npos;
    nlohmann::detail::serializer<Json> dump(out, ' ', Json::error_handler_t::replace);
    bool first = true, logWritten = !m.events.present;
    auto put = [&](std::string_view text) { out->write_characters(text.data(), text.size()); };
    auto separate = [&] {
        put(first ? "{" : ",");
        first = false;
    };
    auto log = [&] {
        separate();
        put("\"events\":[");
        put(m.events.text);
        close = out->written();
        put("]");
        logWritten = true;
    };
    for (auto it = m.doc.begin(); it != m.doc.end(); ++it) {
        if (!logWritten && it.key() > "events") log();
        separate();
        dump.dump(Json(it.key()), false, false, 0);
        put(":");
        dump.dump(it.value(), false, false, 0);
    }
    if (!logWritten) log();
    if (first) put("{");
    put("}\n");
    return close;
}

// Only events were added, to a file that holds a log: then the file's own
// bytes are copied around the new events instead of dumping the document.
bool only_events_added() {
    return store.model.events.fileClose != std::string::npos &&
           std::all_of(store.pending.begin(), store.pending.end(),
                       [](const SimOp& op) { return std::holds_alternative<OpEvent>(op); });
}

// The file as this process last saw it, or -1.
int open_unchanged() {
    int fd = open(store.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && stamp_of(st) == store.stamp) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Bytes [from, to) of `in`; false with errno when reading fails.
bool copy_bytes(int in, std::uint64_t from, std::uint64_t to, FileOutput& out) {
    char buf[65536];
    while (from < to) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, to - from));
        ssize_t n = pread(in, buf, want, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // shorter than when it was read
            return false;
        }
        out.write_characters(buf, static_cast<std::size_t>(n));
        from += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The file `in` with the events added since it was read; where its log now
// closes in `close`.
bool splice_events(int in, FileOutput& out, std::size_t* close) {
    const EventLog& log = store.model.events;
    std::string_view added;
    if (log.inFile < log.starts.size())
        added = std::string_view(log.text).substr(log.starts[log.inFile]);
    if (!copy_bytes(in, 0, log.fileClose, out)) return false;
    if (!added.empty() && log.inFile > 0) out.write_character(',');
    out.write_characters(added.data(), added.size());
    *close = static_cast<std::size_t>(out.written());
    return copy_bytes(in, log.fileClose, static_cast<std::uint64_t>(store.stamp.size), out);
}

// Writes the model to a temporary file beside PATH and renames it over PATH.
void write_back() {
    model_trim_events(store.model);
    if (!store.leftoversSwept) remove_leftovers();
    store.leftoversSwept = true;
    std::string tmp = temporary_name(getpid());
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) write_failed(os_error());
    auto out = std::make_shared<FileOutput>(fd);
    int in = only_events_added() ? open_unchanged() : -1;
    std::size_t logClose = std::string::npos;
    bool read = true;
    if (in >= 0) {
        read = splice_events(in, *out, &logClose);
        int error = errno;
        close(in);
        errno = error;
    } else {
        logClose = write_text(store.model, out);
    }
    if (!read) {
        std::string fault = os_error();
        close(fd);
        unlink(tmp.c_str());
        write_failed(fault);
    }
    if (out->too_large()) {
        close(fd);
        unlink(tmp.c_str());
        write_failed(kTooLarge);
    }
    struct stat st;
    // The new version is locked before it takes the path; the descriptor
    // kept for the lock shares it.
    int held = -1;
    bool ok = out->finish() && keep_owner_and_mode(fd) && fstat(fd, &st) == 0 &&
              (store.runFd < 0 ||
               (run_lock_new_version(fd) && (held = fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0));
    std::string fault = ok ? std::string() : os_error();
    if (close(fd) != 0 && ok) {
        fault = os_error();
        ok = false;
    }
    if (!ok && held >= 0) close(held);
    if (!ok || rename(tmp.c_str(), store.path.c_str()) != 0) {
        if (ok) fault = os_error();
        unlink(tmp.c_str());
        write_failed(fault);
    }
    if (held >= 0) {
        close(store.runFd);
        store.runFd = held;
    }
    store.stamp = stamp_of(st);
    store.pending.clear();
    store.model.events.fileClose = logClose;
    store.model.events.inFile = store.model.events.starts.size();
}

}  // namespace

bool store_open(const std::string& path, std::string* fault) {
    // Resolved once: the link's target is read, locked and written, so two
    // names of one file share one lock and the link stays a link.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        *fault = os_error();
        return false;
    }
    store.name = path;
    store.path = resolved;
    std::free(resolved);
    // Locked before the first read: read after, it would be read again
    // whenever another process wrote meanwhile.
    if (!take_lock(fault)) return false;
    std::string text;
    struct stat st;
    if (!read_file(store.path, &text, &st, fault)) return false;
    SimModel m;
    if (!parse_model(std::move(text), &m, fault)) return false;
    store.model = std::move(m);
    store.stamp = stamp_of(st);
    store.file = st;
    store.pending.clear();
    store.lookAgain = false;
    store.checkedAt = std::chrono::steady_clock::now();
    return true;
}

const std::string& store_path() { return store.name; }

void store_look_again() { store.lookAgain = true; }

SimModel& store_model() {
    sync_with_file(false);
    return store.model;
}

void store_change(SimOp op) {
    sync_with_file(false);
    std::string fault;
    if (!op_apply(store.model, op, &fault)) store_fatal(store.name, fault);
    store.pending.push_back(std::move(op));
    if (store.pending.size() >= kMaxPending && store.lockScopes == 0) store_flush();
}

void store_flush() {
    if (store.pending.empty()) return;
    StoreLock lock;
    lock.commit();
}

void store_release() {
    store_flush();
    let_go();
}

void store_release_all() {
    store_release();
    store.model = SimModel{};
    store.stamp = FileStamp{};
    malloc_trim(0);  // back to the system while this process only waits
}

void store_fatal(const std::string& name, const std::string& fault) {
    std::fflush(stdout);
    std::fprintf(stderr, "taskherd: %s: %s\n", name.c_str(), fault.c_str());
    std::_Exit(1);
}

// The file's own lock first, then PATH.lock: every process takes them in
// this order.
StoreLock::StoreLock() {
    ++store.lockScopes;
    hold_lock();
    // Before the lock file: one that may not write leaves nothing behind.
    if (!may_write()) write_failed(std::strerror(EACCES));
    std::string fault;
    fd_ = lock_file_take(store.path + ".lock", store.file, &fault);
    if (fd_ < 0) store_fatal(store.name, fault);
    sync_with_file(true);
}

StoreLock::~StoreLock() {
    close(fd_);
    --store.lockScopes;
}

void StoreLock::commit() {
    sync_with_file(true);
    if (!store.pending.empty()) write_back();
}

void store_reset() {
    let_go();
    store = Store{};
}
