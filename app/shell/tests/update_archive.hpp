/*
 * Packs a list of entries into a tar held in one string: libarchive passes its finished output to
 * a callback that appends it there. Entries keep their order, and names, modes and types go in as
 * the test gives them, links and folders included. Failing to open the archive throws.
 */
#pragma once
// Builds update archives in memory for the updater's tests: tar, gzip-compressed by default.
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

struct ArchiveEntry {
    std::string name;
    std::string contents;
    unsigned mode = 0755;
    unsigned type = AE_IFREG; // AE_IFLNK makes `contents` the link's target, AE_IFDIR a folder
};

inline std::string make_archive(const std::vector<ArchiveEntry>& entries, bool gzip = true) {
    std::string out;
    archive* a = archive_write_new();
    archive_write_set_format_ustar(a);
    if (gzip) archive_write_add_filter_gzip(a);
    // Ends the output where the data ends; by default the last block could be padded with zeros.
    archive_write_set_bytes_in_last_block(a, 1);
    auto write = [](archive*, void* user, const void* buffer, size_t n) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), n);
        return static_cast<la_ssize_t>(n);
    };
    if (archive_write_open(a, &out, nullptr, write, nullptr) != ARCHIVE_OK)
        throw std::runtime_error("cannot start a test archive");
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.contents.c_str());
        // The size goes into the header, ahead of the contents, and so must be known first. Links
        // and folders have no contents to write.
        if (e.type == AE_IFREG)
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
        archive_write_header(a, entry);
        if (e.type == AE_IFREG) archive_write_data(a, e.contents.data(), e.contents.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the tar and flushes what is still buffered into `out`, so it has
    // to come before the return.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}
