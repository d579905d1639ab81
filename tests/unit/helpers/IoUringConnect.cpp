/*
 * Makes a Unix stream socket and connects it to a path through io_uring requests, with neither
 * socket(2) nor connect(2) called directly. A Ring sets up a one-entry io_uring and maps its
 * submission ring, completion ring and entry array through three Mappings. Ring::run writes one
 * request, enters the kernel to wait for its completion and hands back the kernel's result.
 * connectThroughIoUring runs a socket request, then a connect request on the descriptor it gave,
 * and turns negative results into errno values.
 */
#include "IoUringConnect.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "util/UniqueFd.h"

namespace dw::office {
namespace {

// One mapping of the ring, unmapped at the end.
class Mapping {
  public:
    // Maps size bytes of the ring's descriptor at one of io_uring's fixed offsets, shared with the
    // kernel; MAP_POPULATE faults the pages in at once. A failed mmap leaves address_ at
    // MAP_FAILED, which valid() reports and the destructor skips. Copies are deleted, so each
    // mapping is unmapped once.
    Mapping(int ring, std::size_t size, off_t offset)
        : size_(size),
          address_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                        offset)) {}
    ~Mapping() {
        if (valid())
            munmap(address_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool valid() const { return address_ != MAP_FAILED; }
    template <typename T>
    T* at(std::size_t offset) const {
        return reinterpret_cast<T*>(static_cast<char*>(address_) + offset);
    }

  private:
    std::size_t size_;
    void* address_;
};

// A ring of one entry: each request is submitted and waited for on its own.
class Ring {
  public:
    // Sizes come from what io_uring_setup reports: the submission ring ends after sq_entries
    // unsigneds from sq_off.array, and the completion ring after its cqes. Any failure leaves
    // errno in error_.
    Ring() {
        io_uring_params params{};
        fd_.reset(static_cast<int>(syscall(__NR_io_uring_setup, 1, &params)));
        if (!fd_.valid()) {
            error_ = errno;
            return;
        }
        params_ = params;
        submissions_.emplace(fd_.get(), params.sq_off.array + params.sq_entries * sizeof(unsigned),
                             IORING_OFF_SQ_RING);
        completions_.emplace(fd_.get(),
                             params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe),
                             IORING_OFF_CQ_RING);
        entries_.emplace(fd_.get(), params.sq_entries * sizeof(io_uring_sqe), IORING_OFF_SQES);
        if (!submissions_->valid() || !completions_->valid() || !entries_->valid())
            error_ = errno;
    }

    int error() const { return error_; }

    // The request's result: what the kernel answered (a descriptor, 0, or -errno).
    int run(const io_uring_sqe& request) {
        // With one entry the mask is 0, so each request goes into slot 0.
        const unsigned mask = *submissions_->at<unsigned>(params_.sq_off.ring_mask);
        auto* tail = submissions_->at<std::atomic<unsigned>>(params_.sq_off.tail);
        const unsigned slot = tail->load() & mask;
        *entries_->at<io_uring_sqe>(slot * sizeof(io_uring_sqe)) = request;
        submissions_->at<unsigned>(params_.sq_off.array)[slot] = slot;
        // The release store makes the entry and its index visible before the kernel can see the
        // new tail.
        tail->store(tail->load() + 1, std::memory_order_release);
        // Submits one entry and waits for at least one completion. A failure of the call itself
        // comes back as -errno, just as a failed request does.
        if (syscall(__NR_io_uring_enter, fd_.get(), 1, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0) {
            return -errno;
        }
        auto* head = completions_->at<std::atomic<unsigned>>(params_.cq_off.head);
        const unsigned completionMask = *completions_->at<unsigned>(params_.cq_off.ring_mask);
        // Reads the completion at the head, then moves the head on so the kernel may reuse that
        // entry for the next request.
        const io_uring_cqe completion = completions_->at<io_uring_cqe>(
            params_.cq_off.cqes)[head->load(std::memory_order_acquire) & completionMask];
        head->store(head->load() + 1, std::memory_order_release);
        return completion.res;
    }

  private:
    UniqueFd fd_;
    int error_ = 0;
    io_uring_params params_{};
    std::optional<Mapping> submissions_, completions_, entries_;
};

}  // namespace

// Returns errno values, never negatives: the ring's own failure as it stands, and a request's
// -errno negated.
int connectThroughIoUring(const std::string& path) {
    Ring ring;
    if (ring.error() != 0)
        return ring.error();
    io_uring_sqe make{};
    make.opcode = IORING_OP_SOCKET;
    // For a socket request, io_uring takes the domain in fd and the type in off; the protocol
    // stays 0 from the zeroed entry.
    make.fd = AF_UNIX;
    make.off = SOCK_STREAM;
    const int made = ring.run(make);
    if (made < 0)
        return -made;
    // Closed when the function returns, whether the connect worked or not.
    const UniqueFd socket(made);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps a terminating NUL; a path longer than sun_path less one byte is cut
    // short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    io_uring_sqe connect{};
    connect.opcode = IORING_OP_CONNECT;
    connect.fd = socket.get();
    connect.addr = reinterpret_cast<std::uintptr_t>(&address);
    // off carries the address length, and addr points into this stack frame. That pointer stays
    // valid because run waits for the completion.
    connect.off = sizeof address;
    const int connected = ring.run(connect);
    return connected < 0 ? -connected : 0;
}

}  // namespace dw::office
