#include "export/csv_writer.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "temp_dir.hpp"

namespace {

using tarvok::CsvWriter;
using tarvok::testing::read_file;
using tarvok::testing::TempDir;

constexpr std::array<std::string_view, 4> RECORD{"plain", "with,comma", "\"quoted\"", ""};
constexpr std::string_view RECORD_TEXT = "plain,\"with,comma\",\"\"\"quoted\"\"\",\n";

std::error_code write_records(CsvWriter& writer, const std::string& long_field) {
    const std::array<std::string_view, 2> long_record{long_field, "end"};
    for (int i = 0; i < 3; ++i) {
        if (auto error = writer.write_record(RECORD)) return error;
        if (auto error = writer.write_record(long_record)) return error;
    }
    return writer.flush();
}

// The bytes written, and how many the writer says it wrote.
std::string write_with_buffer(std::size_t buffer_size, const std::string& long_field,
                              std::uint64_t& counted) {
    TempDir dir;
    const auto file = dir.path() / "out.csv";
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return "open failed";
    {
        CsvWriter writer(fd, buffer_size);
        if (write_records(writer, long_field)) return "failed";
        counted = writer.bytes_written();
    }
    ::close(fd);
    return read_file(file);
}

// Whatever the buffer size, and however fields straddle its boundary, the bytes are the same,
// and so is their count, which a writer that only counts gives too.
TEST(CsvWriter, OutputDoesNotDependOnTheBufferSize) {
    const std::string long_field = "x\"" + std::string(20000, 'y') + ",";
    const std::string long_text = "\"x\"\"" + std::string(20000, 'y') + ",\",end\n";
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += std::string(RECORD_TEXT) + long_text;

    for (const std::size_t size : {1u, 3u, 7u, 8192u, 65536u}) {
        SCOPED_TRACE(size);
        std::uint64_t counted = 0;
        EXPECT_EQ(write_with_buffer(size, long_field, counted), expected);
        EXPECT_EQ(counted, expected.size());
    }
    CsvWriter counter{CsvWriter::CountOnly{}};
    EXPECT_FALSE(write_records(counter, long_field));
    EXPECT_EQ(counter.bytes_written(), expected.size());
}

TEST(CsvWriter, FirstFailureIsStickyAndReportedByFlush) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        // One record takes 33 bytes, more than this buffer of 16, so the error has to show within
        // the loop's ten records.
        CsvWriter writer(fd, 16);
        const std::error_code full(ENOSPC, std::system_category());
        std::error_code first;
        for (int i = 0; i < 10 && !first; ++i) first = writer.write_record(RECORD);
        EXPECT_EQ(first, full);
        EXPECT_EQ(writer.write_record(RECORD), full);
        EXPECT_EQ(writer.flush(), full);
    }
    ::close(fd);
}

// A blocked write into a full pipe is hit by signals whose handler does not restart system
// calls, so the writer sees EINTR and short writes; nothing may be lost or repeated.
TEST(CsvWriter, SurvivesInterruptedAndShortWrites) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    ::fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
    struct sigaction action {};
    action.sa_handler = [](int) {};  // no SA_RESTART: blocked writes return early
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    constexpr int RECORDS = 20000;
    std::atomic<bool> done{false};
    // Written by the writer thread and read here after join, so it needs no atomic, unlike done,
    // which is polled while the thread runs.
    std::error_code error;
    std::thread writer_job([&] {
        {
            CsvWriter writer(pipe_fds[1]);
            for (int i = 0; i < RECORDS && !error; ++i) error = writer.write_record(RECORD);
            if (!error) error = writer.flush();
        }
        ::close(pipe_fds[1]);
        done = true;
    });
    std::string received;
    std::array<char, 1000> chunk{};
    // The slow rounds take at most 200 * 1000 = 200000 of the 660000 bytes, so the writer still
    // has work while the signals arrive. At the end read returns 0, once the thread has closed the
    // write end.
    for (int round = 0;; ++round) {
        // Read slowly at first so the writer sits blocked while the signals arrive.
        if (!done && round < 200) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            pthread_kill(writer_job.native_handle(), SIGUSR1);
        }
        const ssize_t n = ::read(pipe_fds[0], chunk.data(), chunk.size());
        if (n <= 0) break;
        received.append(chunk.data(), static_cast<std::size_t>(n));
    }
    writer_job.join();
    ::close(pipe_fds[0]);
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_FALSE(error) << error.message();
    ASSERT_EQ(received.size(), RECORD_TEXT.size() * RECORDS);
    for (std::size_t at = 0; at < received.size(); at += RECORD_TEXT.size()) {
        ASSERT_EQ(std::string_view(received).substr(at, RECORD_TEXT.size()), RECORD_TEXT) << at;
    }
}

}  // namespace
