#pragma once
// The F20S file set of a map sheet: companion names, opening, and the checked file
// access every reader and writer of the set goes through.
//
// A set is named by its passport file "<base>.p<XY>"; its companions replace the
// letter after the dot: 's' records, 'm' metric, 'h' semantics. Sets copied from
// Windows may differ in case ("N3701.P06" beside "N3701.S06"), so a companion is
// looked for by its exact name first and then case-insensitively (Cyrillic letters
// included) in the same folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TOpenRefusal;

// Size of every record of the records file.
constexpr int kF20SRecordSize = 120;
// One record's bytes as the records file holds them.
using TF20SRecordBytes = std::array<unsigned char, kF20SRecordSize>;
// Storage flags whose bits, all set, mark a map that lives in memory only.
constexpr uint32_t MemoryOnlyMask = 0xC8;

// The companion name with the given letter, derived from any member's path: the path
// up to and including the last '.', the letter, then the two characters that follow
// the letter after that dot. Empty when the last '.' is not in the file name itself
// or fewer than three characters follow it.
std::string CompanionName(const std::string& path, char letter);

// The companion as it is on disk: the derived name when that file exists, else a file
// of the same folder whose name matches it case-insensitively, else the derived name.
// Empty when the path is refused by CompanionName.
std::string FindCompanion(const std::string& path, char letter);

// Any file as it is on disk, found as companions are: `path` when it exists, else an
// entry of the same folder whose name matches it case-insensitively, else `path`.
std::string FindOnDisk(const std::string& path);

// The canonical path of `path`: resolved whole where it exists (links, "..", repeated
// slashes), else its folder resolved and the name kept; `path` itself when neither is.
std::string CanonicalPath(const std::string& path);

// Opens the companion `letter` ("s", "m", "h" or "p") of the set of `path`: mode "r"
// an existing file for reading and writing, mode "ro" an existing file for reading
// only (sheets in read-only folders), mode "w" created or truncated for reading and
// writing. Positioned at 0. Null for a refused path, an unknown letter or mode,
// or a file that does not open. Nothing is locked. An existing member is opened only as
// a regular file and never waited on (see OpenRegularFile): what lies at its name and is
// no file (a folder, a pipe, a device) does not open, *refusal (when given) saying why.
FILE* OpenMapFile(const std::string& path, const char* letter, const char* mode,
                  TOpenRefusal* refusal = nullptr);

// The members of the set of `path` written in place (records, metric, semantics) that
// are hard-linked elsewhere while another of them is not, or is linked a different number
// of times: empty when none is shared, or when all are shared alike. A folder hard-linked
// to another (cp -al, a snapshot tool) is one set with it while every member is shared;
// once some member is apart (this program put a records file of its own there, or one
// member alone was linked in by hand), the two folders are two sets that still share a
// file, and a write into it would carry one set's edits into the other's objects.
std::vector<std::string> PartlySharedMembers(const std::string& path);

// Tests: every file under `folder` refuses to open for writing (modes "r" and "w") with
// EROFS, as a folder mounted read-only does; tests running as root cannot make one with
// permissions. Empty: none.
void SetReadOnlyFolderForTest(const std::string& folder);
// Whether `path` lies in the folder the tests made read only (see SetReadOnlyFolderForTest).
bool InReadOnlyFolderForTest(const std::string& path);

// Whether `path` names a file that is no set's passport: it exists, its extension starts
// with 'p' (or 'P'), and it holds no passport record (shorter than one record of 144 bytes,
// or without the version "06" at bytes 72-73 that every writer of a set puts there). False
// for any other path, which says nothing about the file.
bool IsNoPassportFile(const std::string& path);

// Whether a record's block of `length` bytes at `offset` lies within a file of
// `fileSize` bytes (-1: a file that did not open); an empty block always does.
inline bool F20SBlockFits(uint32_t offset, uint32_t length, long fileSize) {
    return length == 0 || (fileSize >= 0 && uint64_t(offset) + length <= uint64_t(fileSize));
}

// Reads the first 32 bytes of a records file: true when bytes 30-31 are "06".
bool F20SVersionOk(FILE* records);

// The size of an open file in bytes, or -1.
long FileSizeOf(FILE* f);
// n bytes at offset: true only when all of them were read.
bool ReadFileAt(FILE* f, long offset, void* buf, std::size_t n);
// n bytes at offset, flushed: true only when all were written and the flush succeeded.
bool WriteFileAt(FILE* f, long offset, const void* buf, std::size_t n);
// Appends n bytes at the end of the file and flushes. *offset = where the block starts
// and *end = the file size after it. False when the write fails or the file would
// outgrow the 32-bit offsets of the records.
bool AppendToFile(FILE* f, const void* buf, std::size_t n, uint32_t* offset, uint32_t* end);

// Length of the semantics block of a text of `length` bytes: the next multiple of 4.
int SemBlockLength(int length);
// Cuts or extends sem to `length` bytes, then pads it with blanks to its block
// length; returns that length (0 for a length of 0 or less).
int PadSemText(std::string& sem, int length);
