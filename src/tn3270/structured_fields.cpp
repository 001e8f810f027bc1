/*
 * Walks the structured fields of one record by their length prefix and hands each to the handler
 * that its identifier selects. One RecordReport lives for the whole walk and keeps repeated
 * problems from filling the log. Erases and writes go on to the ordinary write processing, reply
 * modes are kept in the shared Extended state, and queries are answered with a record of their
 * own. The result of the last Read Partition or Outbound 3270DS field becomes the result of the
 * record.
 */
#include "tn3270/structured_fields.h"

#include "core/extended_attributes.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"
#include "tn3270/inbound.h"
#include "tn3270/query_reply.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t StructuredFieldAid = 0x88;
constexpr std::uint8_t ImplicitPartitionId = 0x00;
constexpr std::uint8_t AllPartitions = 0xFF;

enum class FieldId : std::uint8_t {
    ReadPartition = 0x01,
    EraseReset = 0x03,
    SetReplyMode = 0x09,
    Outbound3270DS = 0x40,
};

// The values of the two Read Modified types are passed on unchanged to ReadModifiedReply, so they
// have to stay codes that it takes.
enum class ReadPartitionType : std::uint8_t {
    Query = 0x02,
    QueryList = 0x03,
    ReadModifiedAll = 0x6E,
    ReadBuffer = 0xF2,
    ReadModified = 0xF6,
};

// These are the top two bits of the request byte; ReadPartition masks with 0xC0 before it
// compares.
enum class QueryListType : std::uint8_t { List = 0x00, Equivalent = 0x40, All = 0x80 };

// The problems of one record, each reported once.
struct RecordReport {
    bool badLength = false;
    // Shared by the different rejections: after the first message, a later one with another
    // wording is dropped too.
    bool malformed = false;
    std::vector<unsigned> unknownIds;
};

void Report(const char* text) {
    MessageLogAppendQuiet(text);
}

void ReportBadLength(RecordReport& r, long length, long left) {
    if (r.badLength) return;
    r.badLength = true;
    char text[120];
    std::snprintf(text, sizeof text,
                  "Structured field of length %ld with %ld bytes left in the record - rest skipped",
                  length, left);
    Report(text);
}

void ReportMalformed(RecordReport& r, const char* what) {
    if (r.malformed) return;
    r.malformed = true;
    Report(what);
}

// Two different identifiers give two messages, while a repeated one stays silent.
void ReportUnknown(RecordReport& r, unsigned id) {
    for (unsigned known : r.unknownIds)
        if (known == id) return;
    r.unknownIds.push_back(id);
    char text[80];
    std::snprintf(text, sizeof text, "Structured field 0x%02x not supported - skipped", id);
    Report(text);
}

CellSize ReportedCell() {
    return {Screen.CellWidth, Screen.CellHeight};
}

// p and n cover the field without its length and identifier: p[0] is the partition, p[1] the type,
// p[2] the request byte of a Query List. Returns what the reply's sender returns, or 0 when the
// field is rejected and nothing is sent.
int ReadPartition(int socket, RecordReport& r, const std::uint8_t* p, long n) {
    if (n < 2) {
        ReportMalformed(r, "Read Partition without partition and type - skipped");
        return 0;
    }
    const std::uint8_t pid = p[0];
    const auto type = static_cast<ReadPartitionType>(p[1]);
    switch (type) {
    case ReadPartitionType::Query:
    case ReadPartitionType::QueryList: {
        // Queries have to name partition 0xFF, whereas the reads further down have to name
        // partition 0.
        if (pid != AllPartitions) {
            ReportMalformed(r, "Read Partition Query for a single partition - skipped");
            return 0;
        }
        if (type == ReadPartitionType::Query) return SendQueryReplies(socket, nullptr, 0);
        if (n < 3) {
            ReportMalformed(r, "Query List without its request type - skipped");
            return 0;
        }
        if (static_cast<QueryListType>(p[2] & 0xC0) == QueryListType::All)
            return SendQueryReplies(socket, nullptr, 0);
        // A list, or equivalents and a list: this display has no equivalents
        // beyond the replies themselves.
        static constexpr std::uint8_t NoCodes[1] = {};
        // With n = 5, p[3] and p[4] are the two codes asked for. With n = 3 the list is empty:
        // NoCodes is not null, so this does not turn into a request for all replies, and the count
        // of 0 leads to a single Null reply.
        return SendQueryReplies(socket, n > 3 ? p + 3 : NoCodes, static_cast<int>(n - 3));
    }
    case ReadPartitionType::ReadBuffer:
    case ReadPartitionType::ReadModified:
    case ReadPartitionType::ReadModifiedAll:
        if (pid != ImplicitPartitionId) {
            ReportMalformed(r, "Read Partition for a partition that does not exist - skipped");
            return 0;
        }
        if (type == ReadPartitionType::ReadBuffer) return ReadBufferReply(socket);
        return ReadModifiedReply(socket, static_cast<std::uint8_t>(type));
    }
    ReportMalformed(r, "Read Partition of an unknown type - skipped");
    return 0;
}

// Default size (flag clear) or alternate size (0x80); field reply mode.
void EraseReset(int socket, const std::uint8_t* p, long n) {
    const bool alternate = n >= 1 && (p[0] & 0x80);
    constexpr std::uint8_t EraseWrite = 0xF5, EraseWriteAlternate = 0x7E;
    // Both data pointers are null, so the write brings no orders or data. The reply mode is set
    // after it, so that Field is what remains whatever the write does.
    ProcessWrite(socket, alternate ? EraseWriteAlternate : EraseWrite, 0x00, nullptr, nullptr);
    Extended.replyMode = ReplyMode::Field;
    Extended.replyTypeCount = 0;
}

void SetReplyMode(RecordReport& r, const std::uint8_t* p, long n) {
    // The upper bound on p[1] also protects the cast below; 0 to 2 are the same modes that the
    // Reply Modes query reply lists.
    if (n < 2 || p[0] != ImplicitPartitionId || p[1] > 0x02) {
        ReportMalformed(r, "Set Reply Mode with a bad partition or mode - skipped");
        return;
    }
    Extended.replyMode = static_cast<ReplyMode>(p[1]);
    // Cleared before the mode is looked at, so that types from an earlier Character mode do not
    // outlive a change to another mode.
    Extended.replyTypeCount = 0;
    if (Extended.replyMode != ReplyMode::Character) return;
    for (long i = 2; i < n; ++i) {
        // A scratch target, new in each round: what counts is whether the attribute can be set,
        // not the resulting cell.
        CharacterAttributes cell;
        // Only the attributes a character carries can be reported per character.
        if (p[i] == 0x00 || !SetCharacterAttribute(cell, p[i], 0xF1)) continue;
        // Duplicates and types beyond MaxReplyTypes are dropped, which keeps the count within the
        // array.
        bool seen = false;
        for (int k = 0; k < Extended.replyTypeCount; ++k)
            seen = seen || Extended.replyTypes[static_cast<std::size_t>(k)] == p[i];
        if (!seen && Extended.replyTypeCount < MaxReplyTypes)
            Extended.replyTypes[static_cast<std::size_t>(Extended.replyTypeCount++)] = p[i];
    }
}

// W, EW, EWA and EAU for partition 0, as if they had come alone.
int Outbound3270DS(int socket, RecordReport& r, const std::uint8_t* p, long n) {
    if (n < 2 || p[0] != ImplicitPartitionId) {
        ReportMalformed(r, "Outbound 3270DS for a partition that does not exist - skipped");
        return 0;
    }
    // Two codes for each command: 0xF1 and 0x01 are both Write, for example. Write Structured
    // Field is not among them, so a field cannot nest further structured fields.
    constexpr std::uint8_t Commands[] = {0xF1, 0x01, 0xF5, 0x05, 0x7E, 0x0D, 0x6F, 0x0F};
    const std::uint8_t command = p[1];
    bool known = false;
    for (std::uint8_t c : Commands)
        known = known || c == command;
    if (!known) {
        ReportMalformed(r, "Outbound 3270DS with a command other than a write - skipped");
        return 0;
    }
    // p + 1 leaves out the partition byte, so that the inner record begins with its command.
    return ProcessInboundRecord(socket, p + 1, p + n);
}

} // namespace

int SendQueryReplies(int socket, const std::uint8_t* codes, int count) {
    // A null list with count 0 gives an empty vector; the null pointer itself, not the empty
    // vector, is what asks for all replies.
    const std::vector<std::uint8_t> asked(codes, codes + count);
    const std::vector<std::uint8_t> replies =
        BuildQueryReplies(Terminal.model, ReportedCell(), codes ? &asked : nullptr);
    BeginRecord();
    AppendByte(StructuredFieldAid);
    for (std::uint8_t b : replies)
        AppendByte(b);
    return SendRecord(socket);
}

int ProcessStructuredFields(int socket, const std::uint8_t* start, const std::uint8_t* end) {
    // A model that is not extended may still get past this check through TakesExtendedOrders, but
    // Read Partition is refused for it below.
    if (!Terminal.model.extended && !TakesExtendedOrders()) {
        Report(("Write Structured Field ignored: " + Terminal.model.name +
                " takes no structured fields")
                   .c_str());
        return 0;
    }
    RecordReport report;
    int result = 0;
    const std::uint8_t* p = start;
    while (p < end) {
        const long left = end - p;
        if (left < 3) {
            ReportBadLength(report, left, left);
            break;
        }
        // The length includes its own two bytes and the identifier, hence the minimum of 3. The
        // bytes 00 05 01 FF 02 give length 5, identifier 0x01 and a body of two bytes: a Query to
        // all partitions.
        long length = (p[0] << 8) | p[1];
        if (length == 0) length = left; // runs to the end of the record
        // Without a usable length the start of the next field is unknown, so the walk ends here
        // instead of skipping one field.
        if (length < 3 || length > left) {
            ReportBadLength(report, length, left);
            break;
        }
        const std::uint8_t* body = p + 3;
        long bodyLength = length - 3;
        const auto id = static_cast<FieldId>(p[2]);
        // These two values begin a two-byte identifier: 0x0F followed by 0x01 is reported as
        // 0x0f01. The second byte is read only if the field is long enough to hold it.
        if (p[2] == 0x0F || p[2] == 0x10) {
            ReportUnknown(report, (p[2] << 8) | (length > 3 ? p[3] : 0));
        } else {
            switch (id) {
            case FieldId::ReadPartition:
                if (!Terminal.model.extended) {
                    ReportMalformed(report, ("Read Partition ignored: " + Terminal.model.name +
                                             " is not an extended type")
                                                .c_str());
                    break;
                }
                result = ReadPartition(socket, report, body, bodyLength);
                break;
            case FieldId::EraseReset:
                EraseReset(socket, body, bodyLength);
                break;
            case FieldId::SetReplyMode:
                SetReplyMode(report, body, bodyLength);
                break;
            case FieldId::Outbound3270DS:
                result = Outbound3270DS(socket, report, body, bodyLength);
                break;
            default:
                ReportUnknown(report, p[2]);
                break;
            }
        }
        // The step follows the stated length, not what a handler used, so a rejected field does
        // not shift the ones after it.
        p += length;
    }
    return result;
}
