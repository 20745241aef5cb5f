/*
 * Opens a named file for reading only when it is a regular file, checking its type on the opened
 * handle or descriptor rather than on the name, and keeps the descriptor's stdio_filebuf together
 * with the istream that reads through it. ReadBounded pulls any stream into a string without
 * accepting more than one byte past a bound, asking a seekable stream for its size first.
 * MemoryStream is a seekable read-only istream over bytes held elsewhere. The standard-input
 * helpers tell whether stdin can be read, whether a read of it failed, and whether it is a given
 * file, judged by file identity.
 */
#include "platform/inputfile.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <new>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/strutil.h"

namespace valorix {

#ifdef _WIN32

bool StandardInputUsable() {
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    // A null or invalid handle means the process has no standard input at all; the C runtime's
    // descriptor is checked as well, since stdin reads through it.
    return h != nullptr && h != INVALID_HANDLE_VALUE && _fileno(stdin) >= 0;
}

bool StandardInputIsFile(const std::string& path) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // Only a disk-file stdin can be the named file, so a pipe or console is rejected before the
    // path is opened at all.
    if (in == nullptr || in == INVALID_HANDLE_VALUE || GetFileType(in) != FILE_TYPE_DISK) return false;
    // Access 0 opens the entry for queries only, and FILE_FLAG_BACKUP_SEMANTICS lets a folder be
    // opened too, so any existing entry can be compared.
    const HANDLE h = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // The volume serial number and the file index together identify one file, so two names or
    // links of the same file compare equal.
    const bool same = GetFileInformationByHandle(in, &a) && GetFileInformationByHandle(h, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(h);
    return same;
}

// Windows opens no folder as a file, and a device or a pipe is told by its
// handle's type: a disk file is the only thing read.
InputFile::Status InputFile::Open(const std::string& path) {
    // The stream goes before the buffer it points into; every failure return then leaves no
    // stream, so Stream() may be used only after Open returned Status::Open.
    m_stream.reset();
    m_buffer.reset();
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A folder is refused by its attributes; when the attributes cannot be read, the open below
    // decides and reports Missing.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status::NotRegular;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Status::Missing;
    // Pipes, consoles and devices open fine, so they are told apart by the handle's type.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Status::NotRegular;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return Status::Missing;
    }
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    m_stream = std::make_unique<std::istream>(m_buffer.get());
    return Status::Open;
}

#else

bool StandardInputUsable() {
    struct stat st;
    return fstat(STDIN_FILENO, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool StandardInputIsFile(const std::string& path) {
    struct stat in, st;
    return !path.empty() && fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode) && stat(path.c_str(), &st) == 0 &&
           in.st_dev == st.st_dev && in.st_ino == st.st_ino;
}

InputFile::Status InputFile::Open(const std::string& path) {
    m_stream.reset();
    m_buffer.reset();
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type is then checked on this same
    // descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Status::Missing;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return Status::Missing;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    m_stream = std::make_unique<std::istream>(m_buffer.get());
    return Status::Open;
}

#endif

bool StandardInputFailed() { return std::ferror(stdin) != 0; }

StreamRead ReadBounded(std::istream& in, unsigned long long maxBytes, std::string& bytes, unsigned long long* size) {
    bytes.clear();
    *size = 0;
    // A stream that tells its size (standard input from a file) is refused
    // by it before a byte is read.
    const std::streampos start = in.tellg();
    // A stream that cannot tell its position (a pipe) skips this check, and the bound is enforced
    // while reading instead.
    if (start != std::streampos(-1) && in.seekg(0, std::ios::end)) {
        const std::streampos end = in.tellg();
        // Example: start 0, end 10, maxBytes 8 gives TooLarge with *size 10, and no byte is read.
        if (end != std::streampos(-1) && end >= start && static_cast<unsigned long long>(end - start) > maxBytes) {
            *size = static_cast<unsigned long long>(end - start);
            return StreamRead::TooLarge;
        }
        in.seekg(start);
    }
    // Clears the failbit a refused seekg may have set, which would otherwise stop the first read.
    in.clear();
    // Read in blocks, up to one byte past the bound, then joined into room of
    // the exact size, each block freed once it is copied: the bytes are never
    // held twice, as one string growing by copies would hold them.
    constexpr size_t kBlock = 1 << 20;
    std::vector<std::string> blocks;
    unsigned long long total = 0;
    for (;;) {
        // Each block asks for at most the bytes still allowed plus one: with maxBytes 5 the first
        // block asks for 6, and a sixth byte proves the stream too large.
        std::string block(static_cast<size_t>(std::min<unsigned long long>(kBlock, maxBytes + 1 - total)), '\0');
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        block.resize(static_cast<size_t>(in.gcount()));
        total += block.size();
        if (!block.empty()) blocks.push_back(std::move(block));
        // The bound is tested before badbit, so an oversized stream reports TooLarge even when
        // that read also failed.
        if (total > maxBytes) return StreamRead::TooLarge;
        if (in.bad()) return StreamRead::Failed;
        // A short read sets failbit and eofbit; with badbit ruled out, this is the end of the
        // stream.
        if (!in) break;  // the end of the stream
    }
    bytes.reserve(static_cast<size_t>(total));
    for (std::string& block : blocks) {
        bytes += block;
        // Swapping with an empty string frees the block's memory, which clear() would keep.
        std::string().swap(block);
    }
    return StreamRead::Whole;
}

MemoryStream::Buffer::Buffer(const char* data, size_t size) {
    char* begin = const_cast<char*>(data);  // the get area is only read
    setg(begin, begin, begin + size);
}

MemoryStream::Buffer::pos_type MemoryStream::Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                             std::ios_base::openmode which) {
    // Only an input position exists, so a request for the output position fails.
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    const off_type size = egptr() - eback();
    // Example: size 10, get pointer at 4, dir cur, off 3: base 4, allowed offsets -4 to 6, new
    // position 7.
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : size;
    if (off < -base || off > size - base) return pos_type(off_type(-1));
    setg(eback(), eback() + base + off, egptr());
    return pos_type(base + off);
}

MemoryStream::Buffer::pos_type MemoryStream::Buffer::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// The istream base is built without a buffer because m_buffer is constructed only after the base;
// rdbuf attaches it once it exists.
MemoryStream::MemoryStream(const std::string& bytes) : std::istream(nullptr), m_buffer(bytes.data(), bytes.size()) {
    rdbuf(&m_buffer);
}

std::string NotRegularFileText(const std::string& path) {
    return Format(
        A("'%s' ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und wird nicht gelesen!").c_str(),
        path.c_str());
}

}  // namespace valorix
