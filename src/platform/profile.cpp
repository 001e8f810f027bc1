#include "platform/profile.h"

#include "platform/file_bytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <forward_list>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// The lines of a profile file as they stand, so that a write keeps every
// other line (comments, other sections, odd lines) exactly.
// Names and values are views into the lines.
struct ProfileKey {
    std::string_view name, value;
    std::size_t line;
    // The next key of the section whose name has as many characters modulo
    // NameBuckets, as its index + 1 (0: none), in file order.
    std::uint32_t nextLike = 0;
};

// A read looks at the keys of its name's length only: a run of reads does
// not compare every name of the section with every name asked for.
constexpr std::size_t NameBuckets = 16;

// A section as read: its header line, the line after its last non-blank
// line, and its keys in file order (keys[firstKey, keyEnd) of the text),
// with the first key of each name length (modulo NameBuckets) as its index + 1.
struct ProfileSection {
    std::string_view name;
    std::size_t header;
    std::size_t lastKeyEnd;
    std::size_t firstKey, keyEnd;
    std::array<std::uint32_t, NameBuckets> firstLike{};
};

// Each line is kept as it stands before its LF, a CR of a CRLF included,
// so that a write gives back every other line byte for byte. The lines are
// views into one copy of the file's bytes (a vector: its buffer stays put when
// the text moves); a line a write makes lives in 'made', whose elements
// never move either.
struct ProfileText {
    ProfileText() = default;
    ProfileText(ProfileText&&) = default;
    ProfileText& operator=(ProfileText&&) = default;
    ProfileText(const ProfileText&) = delete; // the views would point into the original
    ProfileText& operator=(const ProfileText&) = delete;
    std::vector<char> bytes;
    std::forward_list<std::string> made;
    std::vector<std::string_view> lines;
    bool crlf = false; // lines end in CRLF when the file holds any
    bool exists = false;
    std::vector<ProfileSection> sections; // as read; a write reads anew
    std::vector<ProfileKey> keys;         // of all sections, in file order
    // While reading: the last key of each name length in the last section.
    std::array<std::uint32_t, NameBuckets> lastLike{};
    bool indexed = true;                  // false once an edit has moved lines
    // The section a read asked for last, as asked, and the first section of
    // that name (null: none): a run of reads mostly asks for one section.
    mutable std::string askedSection;
    mutable const ProfileSection* askedFound = nullptr;
    mutable bool asked = false;
};

void IndexSections(ProfileText& text);

// A line without the CR of its line end.
std::string_view Content(std::string_view view) {
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    return view;
}

bool WriteWholeFile(const std::string& file, const std::string& all) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < all.size()) {
        const ssize_t n = ::write(fd, all.data() + done, all.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && done == all.size();
}

void AddLine(ProfileText& text, std::size_t index, const char* start, const char* stop);

// Empty, as a missing file reads, keeping the buffers for the next reading.
void Clear(ProfileText& text) {
    text.bytes.clear();
    text.made.clear();
    text.lines.clear();
    text.crlf = false;
    text.exists = false;
    text.sections.clear();
    text.keys.clear();
    text.indexed = true;
    text.asked = false;
}

// One pass over the bytes finds the lines, whether any ends in CRLF, and
// the sections and keys among them. The text's buffers are reused, so
// that they mostly have room already.
void ParseProfileTextInto(ProfileText& text, std::string_view all) {
    Clear(text);
    text.exists = true;
    text.bytes.assign(all.begin(), all.end());
    const char* const begin = text.bytes.data();
    const char* const end = begin + text.bytes.size();
    bool crlf = false;
    const char* start = begin;
    while (start != end) {
        const void* found = std::memchr(start, '\n', static_cast<std::size_t>(end - start));
        const char* stop = found ? static_cast<const char*>(found) : end;
        if (found && stop != start && stop[-1] == '\r') crlf = true;
        AddLine(text, text.lines.size(), start, stop);
        start = found ? stop + 1 : end;
    }
    text.crlf = crlf;
}

// A line a write makes, kept where the line's view can point to it.
std::string_view MadeLine(ProfileText& text, std::string line) {
    return text.made.emplace_front(std::move(line));
}

void ReadProfileFileInto(ProfileText& text, const std::string& file) {
    const std::optional<std::string> all = ReadFileBytes(file);
    if (all)
        ParseProfileTextInto(text, *all);
    else
        Clear(text);
}

ProfileText ReadProfileFile(const std::string& file) {
    ProfileText text;
    ReadProfileFileInto(text, file);
    return text;
}

// The readings of the open ProfileReadScopes: the first readingsInUse of
// the store. A reading stays put (the store holds pointers) and keeps its
// buffers when the last scope closes, so that the next run of reads of a
// file of no greater size allocates nothing.
struct Reading {
    std::string file;
    ProfileText text;
};
int readScopes = 0;
std::vector<std::unique_ptr<Reading>> readings;
std::size_t readingsInUse = 0;
// The reading last asked for: a run of reads mostly asks for one file.
Reading* lastReading = nullptr;
// Counts every change of the readings (one added, dropped or parsed anew,
// the last scope closed): a ProfileSectionReads made before a change looks
// its reading up again.
std::uint64_t readingsChanged = 0;
// Buffers larger than this are given back when the last scope closes.
constexpr std::size_t KeptReadingBytes = 64 * 1024;

bool NamesReading(const Reading& reading, std::string_view file) {
    return reading.file.size() == file.size() &&
           std::memcmp(reading.file.data(), file.data(), file.size()) == 0;
}

Reading* FindReading(std::string_view file) {
    for (std::size_t i = 0; i < readingsInUse; ++i)
        if (NamesReading(*readings[i], file)) return readings[i].get();
    return nullptr;
}

Reading& NewReading(std::string_view file) {
    if (readingsInUse == readings.size()) readings.push_back(std::make_unique<Reading>());
    Reading& reading = *readings[readingsInUse++];
    ++readingsChanged;
    reading.file.assign(file);
    return reading;
}

// A write reads the file anew: its reading is dropped.
void DropReading(std::string_view file) {
    lastReading = nullptr;
    ++readingsChanged;
    for (std::size_t i = 0; i < readingsInUse; ++i)
        if (NamesReading(*readings[i], file)) {
            std::swap(readings[i], readings[--readingsInUse]);
            return;
        }
}

// The reading of the open scopes, read now if this is the file's first read.
const ProfileText& ScopeReading(std::string_view file) {
    if (lastReading && NamesReading(*lastReading, file)) return lastReading->text;
    Reading* found = FindReading(file);
    if (!found) {
        found = &NewReading(file);
        ReadProfileFileInto(found->text, found->file);
    }
    lastReading = found;
    return found->text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The bytes from b to e without blanks at the end.
std::string_view TrimEnd(const char* b, const char* e) {
    while (e != b && IsBlank(e[-1]))
        --e;
    return {b, static_cast<std::size_t>(e - b)};
}

// The bytes from b to e without blanks at either end.
std::string_view Trim(const char* b, const char* e) {
    while (b != e && IsBlank(*b))
        ++b;
    return TrimEnd(b, e);
}

std::string_view Trim(std::string_view s) {
    return Trim(s.data(), s.data() + s.size());
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || std::tolower(static_cast<unsigned char>(x)) ==
                                    std::tolower(static_cast<unsigned char>(y));
           });
}

// Line 'index' as it stands from start to stop (a CR of its line end
// included): kept, and entered as a section header or a key of the section
// before it. A blank line is neither; any other line in a section, a
// comment too, extends the section to it.
void AddLine(ProfileText& text, std::size_t index, const char* start, const char* stop) {
    text.lines.emplace_back(start, static_cast<std::size_t>(stop - start));
    const char* end = stop;
    if (end != start && end[-1] == '\r') --end;
    const char* first = start;
    while (first != end && IsBlank(*first))
        ++first;
    if (first == end) return;
    // "[name]": no blank is a bracket, so the search may run to the end.
    if (*first == '[') {
        const auto* close = static_cast<const char*>(
            std::memchr(first + 1, ']', static_cast<std::size_t>(end - first - 1)));
        if (close) {
            text.sections.push_back({Trim(first + 1, close), index, index + 1,
                                     text.keys.size(), text.keys.size(), {}});
            text.lastLike = {};
            return;
        }
    }
    if (text.sections.empty()) return;
    ProfileSection& section = text.sections.back();
    section.lastKeyEnd = index + 1;
    if (*first == ';' || *first == '#') return;
    // "key=value"; no blank is '=', and a key needs a character before it.
    const auto* eq =
        static_cast<const char*>(std::memchr(first, '=', static_cast<std::size_t>(end - first)));
    if (!eq || eq == first) return;
    std::string_view value = Trim(eq + 1, end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = {value.data() + 1, value.size() - 2};
    const std::string_view name = TrimEnd(first, eq); // first is not blank
    text.keys.push_back({name, value, index, 0});
    section.keyEnd = text.keys.size();
    const auto number = static_cast<std::uint32_t>(text.keys.size());
    std::uint32_t& last = text.lastLike[name.size() % NameBuckets];
    if (last == 0)
        section.firstLike[name.size() % NameBuckets] = number;
    else
        text.keys[last - 1].nextLike = number;
    last = number;
}

void IndexSections(ProfileText& text) {
    text.asked = false;
    std::vector<std::string_view> lines = std::move(text.lines);
    text.lines.clear();
    text.lines.reserve(lines.size());
    text.keys.reserve(lines.size());
    for (std::string_view line : lines)
        AddLine(text, text.lines.size(), line.data(), line.data() + line.size());
}

// The first section of that name; header == npos when there is none.
struct SectionSpan {
    std::size_t header = std::string::npos;
    std::size_t lastKeyEnd = 0;
    const ProfileSection* section = nullptr;
};

SectionSpan FindSection(const ProfileText& text, std::string_view section) {
    for (const ProfileSection& s : text.sections)
        if (SameName(s.name, section)) return {s.header, s.lastKeyEnd, &s};
    return {};
}

// The first key of that name in the section.
bool FindKey(const ProfileText& text, const SectionSpan& span, std::string_view key,
             std::size_t& index, std::string_view& value) {
    if (!span.section) return false;
    for (std::size_t i = span.section->firstKey; i < span.section->keyEnd; ++i) {
        const ProfileKey& k = text.keys[i];
        if (SameName(k.name, key)) {
            index = k.line;
            value = k.value;
            return true;
        }
    }
    return false;
}

std::string ProfileBytes(const ProfileText& text) {
    std::size_t size = 0;
    for (std::string_view line : text.lines)
        size += line.size() + 1;
    std::string all(size, '\n');
    char* at = all.data();
    for (std::string_view line : text.lines) {
        if (!line.empty()) std::memcpy(at, line.data(), line.size());
        at += line.size() + 1; // past the line's LF
    }
    return all;
}

bool WriteAtomically(const std::string& file, const std::string& all) {
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    if (!WriteWholeFile(temp, all)) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string systemProfilePath;

} // namespace

namespace {

// The first section of that name, null when there is none; remembered for
// the next read, which mostly asks for the same section.
const ProfileSection* AskedSection(const ProfileText& text, std::string_view section) {
    if (text.asked && text.askedSection.size() == section.size() &&
        (section.empty() ||
         std::memcmp(text.askedSection.data(), section.data(), section.size()) == 0))
        return text.askedFound;
    const ProfileSection* found = nullptr;
    for (const ProfileSection& s : text.sections)
        if (SameName(s.name, section)) {
            found = &s;
            break;
        }
    text.askedSection.assign(section);
    text.askedFound = found;
    text.asked = true;
    return found;
}

// The value of the first key of that name in the section (null: none).
const std::string_view* ValueIn(const ProfileText& text, const ProfileSection* s,
                                std::string_view key) {
    if (!s) return nullptr;
    for (std::uint32_t k = s->firstLike[key.size() % NameBuckets]; k != 0;
         k = text.keys[k - 1].nextLike)
        if (SameName(text.keys[k - 1].name, key)) return &text.keys[k - 1].value;
    return nullptr;
}

// The value of the first key of that name in the first section of that
// name; null when there is none.
const std::string_view* FindValue(const ProfileText& text, std::string_view section,
                                  std::string_view key) {
    return ValueIn(text, AskedSection(text, section), key);
}

std::string StringOf(const std::string_view* found, std::string_view defaultValue,
                     std::size_t room) {
    const std::string_view value = found ? *found : defaultValue;
    return std::string(value.data(), std::min(room, value.size()));
}

std::string StringValue(const ProfileText& text, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t room) {
    return StringOf(FindValue(text, section, key), defaultValue, room);
}

int IntOf(const std::string_view* found, int defaultValue) {
    if (!found) return defaultValue;
    const std::string_view value = *found;
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long number = 0;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
        number = number * 10 + (value[i++] - '0');
        if (number > 0x7FFFFFFFLL) number = 0x7FFFFFFFLL; // saturate, never overflow
    }
    return static_cast<int>(negative ? -number : number);
}

int IntValue(const ProfileText& text, std::string_view section, std::string_view key,
             int defaultValue) {
    return IntOf(FindValue(text, section, key), defaultValue);
}

// Outside a scope every read reads the file; kept apart so that the reads
// within one carry no text of their own.
[[gnu::noinline]] std::string StringFromFile(std::string_view section, std::string_view key,
                                             std::string_view defaultValue, std::size_t room,
                                             std::string_view file) {
    const ProfileText text = ReadProfileFile(std::string(file));
    return StringValue(text, section, key, defaultValue, room);
}

[[gnu::noinline]] int IntFromFile(std::string_view section, std::string_view key,
                                  int defaultValue, std::string_view file) {
    const ProfileText text = ReadProfileFile(std::string(file));
    return IntValue(text, section, key, defaultValue);
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, int size,
                                    std::string_view file) {
    if (size <= 0) return {};
    const std::size_t room = static_cast<std::size_t>(size - 1);
    if (readScopes == 0) return StringFromFile(section, key, defaultValue, room, file);
    return StringValue(ScopeReading(file), section, key, defaultValue, room);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view file) {
    if (readScopes == 0) return IntFromFile(section, key, defaultValue, file);
    return IntValue(ScopeReading(file), section, key, defaultValue);
}

ProfileSectionReads::ProfileSectionReads(std::string_view section, std::string_view file)
    : section(section), file(file) {
    if (readScopes == 0) return;
    const ProfileText& text = ScopeReading(file);
    reading = &text;
    found = AskedSection(text, section);
    generation = readingsChanged;
}

bool ProfileSectionReads::Current() const {
    return reading && readScopes != 0 && generation == readingsChanged;
}

std::string ProfileSectionReads::String(std::string_view key, std::string_view defaultValue,
                                        int size) const {
    if (!Current()) return GetPrivateProfileString(section, key, defaultValue, size, file);
    if (size <= 0) return {};
    const auto& text = *static_cast<const ProfileText*>(reading);
    return StringOf(ValueIn(text, static_cast<const ProfileSection*>(found), key), defaultValue,
                    static_cast<std::size_t>(size - 1));
}

int ProfileSectionReads::Int(std::string_view key, int defaultValue) const {
    if (!Current()) return GetPrivateProfileInt(section, key, defaultValue, file);
    const auto& text = *static_cast<const ProfileText*>(reading);
    return IntOf(ValueIn(text, static_cast<const ProfileSection*>(found), key), defaultValue);
}

namespace {

// The lines moved: the sections and keys are found anew before the next entry.
void Reindex(ProfileText& text) {
    text.sections.clear();
    text.keys.clear();
    IndexSections(text);
    text.indexed = true;
}

// The parts one after the other, in one allocation at most.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string all;
    all.reserve(size);
    for (std::string_view part : parts)
        all += part;
    return all;
}

// Sets or (with a null value) removes one key in the text; false when nothing changed.
bool ApplyProfileEntry(ProfileText& text, const std::string& section, const std::string& key,
                       const char* value) {
    if (!text.indexed) Reindex(text);
    SectionSpan span = FindSection(text, section);
    std::size_t index = 0;
    std::string_view old;
    const bool found = FindKey(text, span, key, index, old);
    if (!value) {
        if (!found) return false;
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(index));
        text.indexed = false;
        return true;
    }
    // New lines end as the file's lines do; a changed line keeps its own end.
    const std::string_view cr = text.crlf ? "\r" : "";
    if (found) {
        const bool hadCr = Content(text.lines[index]).size() != text.lines[index].size();
        text.lines[index] = MadeLine(text, Joined({key, "=", value, hadCr ? "\r" : ""}));
    } else if (span.header != std::string::npos) {
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(span.lastKeyEnd),
                          MadeLine(text, Joined({key, "=", value, cr})));
    } else {
        if (!text.lines.empty() && !Trim(Content(text.lines.back())).empty())
            text.lines.push_back(MadeLine(text, std::string(cr)));
        text.lines.push_back(MadeLine(text, Joined({"[", section, "]", cr})));
        text.lines.push_back(MadeLine(text, Joined({key, "=", value, cr})));
    }
    text.indexed = false;
    return true;
}

} // namespace

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file) {
    DropReading(file);
    ProfileText text = ReadProfileFile(file);
    // Nothing to remove: a missing file stays missing.
    if (!ApplyProfileEntry(text, section, key, value)) return true;
    return WriteAtomically(file, ProfileBytes(text));
}

namespace {

// The entries applied to the text; false when nothing changed.
bool ApplyProfileEntries(ProfileText& text, const std::string& section,
                         const std::vector<ProfileEntry>& entries) {
    bool changed = false;
    for (const ProfileEntry& entry : entries)
        changed = ApplyProfileEntry(text, section, entry.key,
                                    entry.value ? entry.value->c_str() : nullptr) ||
                  changed;
    return changed;
}

} // namespace

bool WritePrivateProfileStrings(const std::string& section,
                                const std::vector<ProfileEntry>& entries, const std::string& file) {
    DropReading(file);
    ProfileText text = ReadProfileFile(file);
    return !ApplyProfileEntries(text, section, entries) ||
           WriteAtomically(file, ProfileBytes(text));
}

namespace {

// The reading an open ProfileReadScope holds of exactly these bytes, if any.
const ProfileText* ReadingOfBytes(std::string_view bytes) {
    const auto same = [bytes](const ProfileText& text) {
        return text.exists && text.bytes.size() == bytes.size() &&
               (bytes.empty() || std::memcmp(text.bytes.data(), bytes.data(), bytes.size()) == 0);
    };
    if (readScopes == 0) return nullptr;
    if (lastReading && same(lastReading->text)) return &lastReading->text;
    for (std::size_t i = 0; i < readingsInUse; ++i)
        if (same(readings[i]->text)) return &readings[i]->text;
    return nullptr;
}

// The same bytes parse to the same lines, sections and keys: an edit may
// start from a reading of them. The views stay in the reading's bytes, so
// the copy is used only while the reading lives.
void BorrowText(ProfileText& text, const ProfileText& reading) {
    Clear(text);
    text.exists = true;
    text.lines.assign(reading.lines.begin(), reading.lines.end());
    text.crlf = reading.crlf;
    text.sections.assign(reading.sections.begin(), reading.sections.end());
    text.keys.assign(reading.keys.begin(), reading.keys.end());
}

// One entry on a text as parsed from its bytes, spliced into the bytes:
// what ApplyProfileEntry and ProfileBytes make of them, without copying
// the lines. The lines joined, each with its LF, are the bytes with an LF
// added when the last line has none; a line starts where its view does.
std::optional<std::string> SplicedEntry(const ProfileText& text, const std::string& section,
                                        const std::string& key, const char* value) {
    const SectionSpan span = FindSection(text, section);
    std::size_t index = 0;
    std::string_view old;
    const bool found = FindKey(text, span, key, index, old);
    if (!value && !found) return std::nullopt;
    const std::string_view bytes(text.bytes.data(), text.bytes.size());
    const bool addLf = !bytes.empty() && bytes.back() != '\n';
    const std::size_t joinedSize = bytes.size() + (addLf ? 1 : 0);
    const auto start = [&](std::size_t line) {
        return line < text.lines.size()
                   ? static_cast<std::size_t>(text.lines[line].data() - bytes.data())
                   : joinedSize;
    };
    std::string all;
    // The joined lines from 'from' to 'to' onto all.
    const auto append = [&](std::size_t from, std::size_t to) {
        const std::size_t inBytes = std::min(to, bytes.size());
        if (from < inBytes) all.append(bytes.data() + from, inBytes - from);
        if (addLf && to == joinedSize && from < joinedSize) all += '\n';
    };
    const std::string_view v = value ? std::string_view(value) : std::string_view();
    const std::string_view cr = text.crlf ? "\r" : "";
    if (found) {
        const std::size_t begin = start(index);
        const std::size_t end = begin + text.lines[index].size(); // at its LF
        if (!value) {
            all.reserve(joinedSize);
            append(0, begin);
            append(end + 1, joinedSize);
            return all;
        }
        const bool hadCr = Content(text.lines[index]).size() != text.lines[index].size();
        all.reserve(joinedSize + key.size() + v.size() + 2);
        append(0, begin);
        all.append(key).append("=").append(v).append(hadCr ? "\r" : "");
        append(end, joinedSize);
        return all;
    }
    if (span.header != std::string::npos) {
        const std::size_t at = start(span.lastKeyEnd);
        all.reserve(joinedSize + key.size() + v.size() + 3);
        append(0, at);
        all.append(key).append("=").append(v).append(cr).append("\n");
        append(at, joinedSize);
        return all;
    }
    const bool blankFirst =
        !text.lines.empty() && !Trim(Content(text.lines.back())).empty();
    all.reserve(joinedSize + section.size() + key.size() + v.size() + 10);
    append(0, joinedSize);
    if (blankFirst) all.append(cr).append("\n");
    all.append("[").append(section).append("]").append(cr).append("\n");
    all.append(key).append("=").append(v).append(cr).append("\n");
    return all;
}

} // namespace

std::optional<std::string> EditedProfileBytes(std::string_view bytes, const std::string& section,
                                              const std::vector<ProfileEntry>& entries) {
    // The text edited last, for its buffers; its views are stale between edits.
    static ProfileText text;
    const ProfileText* reading = ReadingOfBytes(bytes);
    if (entries.size() == 1) {
        if (!reading) {
            ParseProfileTextInto(text, bytes);
            reading = &text;
        }
        const ProfileEntry& entry = entries.front();
        return SplicedEntry(*reading, section, entry.key,
                            entry.value ? entry.value->c_str() : nullptr);
    }
    if (reading)
        BorrowText(text, *reading);
    else
        ParseProfileTextInto(text, bytes);
    if (!ApplyProfileEntries(text, section, entries)) return std::nullopt;
    return ProfileBytes(text);
}

ProfileReadScope::ProfileReadScope() {
    ++readScopes;
}

ProfileReadScope::ProfileReadScope(const std::string& file, std::string_view bytes) {
    ++readScopes;
    lastReading = nullptr;
    ++readingsChanged;
    Reading* reading = FindReading(file);
    if (!reading) reading = &NewReading(file);
    ParseProfileTextInto(reading->text, bytes);
}

ProfileReadScope::~ProfileReadScope() {
    if (--readScopes == 0) {
        lastReading = nullptr;
        ++readingsChanged;
        readingsInUse = 0;
        for (std::unique_ptr<Reading>& reading : readings)
            if (reading->text.bytes.capacity() > KeptReadingBytes) reading->text = ProfileText{};
    }
}

void SetSystemProfilePath(const std::string& path) {
    systemProfilePath = path;
}
std::string SystemProfilePath() {
    return systemProfilePath;
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, int size) {
    return GetPrivateProfileString(section, key, defaultValue, size, systemProfilePath);
}

} // namespace plat
