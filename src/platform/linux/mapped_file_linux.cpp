/*
 * Maps a regular file read-only so reads can continue if the file shrinks under the mapping. Each
 * mapping is registered in a fixed lock-free table. A SIGBUS handler, installed once, swaps a
 * faulting page inside a registered range for an anonymous zero page and flags that slot.
 * MappedFile::open opens, checks, maps and registers the file, and the destructor unregisters
 * before unmapping. truncated() reports either a caught fault or a file now smaller than the
 * mapping.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>

#include "kit/os_error.hpp"
#include "platform/mapped_file.hpp"

namespace parvel::platform {
namespace {

// Mappings under watch. The SIGBUS handler reads this table without locks, so a slot is
// published by its end first and its begin last, and withdrawn in the reverse order.
struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> faulted{false};
    std::atomic<bool> taken{false};
};

// When all slots are taken, open fails with EMFILE text.
constexpr int kGuardSlots = 1024;
GuardSlot g_slots[kGuardSlots];
struct sigaction g_previous_action;
// Replaced by sysconf's page size on first install; the handler masks addresses with it.
std::uintptr_t g_page_size = 4096;

// Hands a fault that lies outside every watched range to the SIGBUS disposition that existed
// before install_guard, preferring an SA_SIGINFO handler.
void forward_bus_error(int sig, siginfo_t* info, void* context) {
    if ((g_previous_action.sa_flags & SA_SIGINFO) != 0 && g_previous_action.sa_sigaction) {
        g_previous_action.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous_action.sa_handler != SIG_DFL && g_previous_action.sa_handler != SIG_IGN) {
        g_previous_action.sa_handler(sig);
        return;
    }
    // Not ours and nobody else's: the fault repeats with the default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
}

// A page of a watched mapping past the file's end: put a zero page there and note it.
void on_bus_error(int sig, siginfo_t* info, void* context) {
    // mmap inside the handler may change errno under the interrupted code, so it is restored on
    // both exits.
    const int saved_errno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : g_slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        // A slot matches when begin <= address < end; begin 0 marks a slot that is empty or being
        // withdrawn.
        if (begin == 0 || address < begin || address >= slot.end.load(std::memory_order_acquire)) {
            continue;
        }
        // Rounds down to a page: with 4096-byte pages, 0x12345 becomes 0x12000. MAP_FIXED replaces
        // that page of the file mapping in place, so the retried access reads zeros.
        void* page = reinterpret_cast<void*>(address & ~(g_page_size - 1));
        if (mmap(page, g_page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            slot.faulted.store(true, std::memory_order_release);
            errno = saved_errno;
            return;
        }
    }
    errno = saved_errno;
    forward_bus_error(sig, info, context);
}

void install_guard() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        // SA_ONSTACK runs the handler on the thread's alternate signal stack if one is set.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // The old action is saved for forward_bus_error.
        sigaction(SIGBUS, &action, &g_previous_action);
    });
}

// Compare-exchange on taken lets concurrent openers claim distinct slots; returns -1 when none is
// free.
int watch(const void* base, std::size_t size) {
    for (int i = 0; i < kGuardSlots; ++i) {
        bool expected = false;
        if (!g_slots[i].taken.compare_exchange_strong(expected, true)) continue;
        const auto begin = reinterpret_cast<std::uintptr_t>(base);
        // Reset before publishing, so a fault seen by the slot's previous owner does not carry
        // over.
        g_slots[i].faulted.store(false, std::memory_order_relaxed);
        g_slots[i].end.store(begin + size, std::memory_order_release);
        g_slots[i].begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void unwatch(int i) {
    // begin goes to zero first, so the handler stops matching before end is cleared and the slot
    // is reused.
    g_slots[i].begin.store(0, std::memory_order_release);
    g_slots[i].end.store(0, std::memory_order_release);
    g_slots[i].taken.store(false, std::memory_order_release);
}

// Closes the descriptor unless it was handed on.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    // Leaves -1 behind so the destructor no longer closes the handed-on descriptor.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace

Expected<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return Failure{last_os_error()};
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return Failure{last_os_error()};
    if (S_ISDIR(st.st_mode)) return Failure{os_error_text(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Failure{"not a regular file"};
    const auto size = static_cast<std::size_t>(st.st_size);
    // An empty file is not mapped; slot -1 means no watch, so truncated only compares sizes.
    if (size == 0) return MappedFile(fd.release(), nullptr, 0, -1);
    // Installed before mmap so the handler is in place before any page can be touched.
    install_guard();
    void* base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (base == MAP_FAILED) return Failure{last_os_error()};
    const int slot = watch(base, size);
    if (slot < 0) {
        munmap(base, size);
        return Failure{os_error_text(EMFILE)};
    }
    // Only a hint for read-ahead; its result is ignored.
    madvise(base, size, MADV_SEQUENTIAL);
    return MappedFile(fd.release(), base, size, slot);
}

MappedFile::MappedFile(int fd, void* base, std::size_t size, int slot)
    : fd_(fd), base_(base), size_(size), slot_(slot) {}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(other.fd_),
      base_(other.base_),
      size_(other.size_),
      slot_(other.slot_) {
    // The moved-from object is left empty so its destructor releases nothing.
    other.fd_ = -1;
    other.base_ = nullptr;
    other.size_ = 0;
    other.slot_ = -1;
}

MappedFile::~MappedFile() {
    // Unwatching precedes munmap so the handler no longer matches a range that is being unmapped.
    if (slot_ >= 0) unwatch(slot_);
    if (base_ != nullptr) munmap(base_, size_);
    if (fd_ >= 0) close(fd_);
}

bool MappedFile::truncated() const {
    // The acquire load pairs with the handler's release store of faulted.
    if (slot_ >= 0 && g_slots[slot_].faulted.load(std::memory_order_acquire)) return true;
    // Shortened within the last page: no fault, the tail simply read as zeros.
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < size_;
}

}  // namespace parvel::platform
