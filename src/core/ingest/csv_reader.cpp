/*
 * Cuts CSV text into records and cells and drops the records that do not fit the header. To choose
 * the delimiter, detect_delimiter runs a fresh tokenizer per candidate over the first records;
 * CsvRecords then starts again from the beginning with the winner. Its next() takes the first
 * non-empty record as the header, so columns() and has_header() mean something only after that
 * call, and the warning is complete only once next() has returned false. read_csv drains the same
 * reader into a RowSet that keeps the text its cells point into.
 */
#include "core/ingest/csv_reader.h"

#include "core/error.h"
#include "core/text/strings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <set>

namespace vantrel::ingest {

namespace {

// Empty is kept apart from Record so that blank lines count neither as rows nor as records with
// missing fields. A line holding just a space or a delimiter is still a Record.
enum class Outcome { Record, Empty, End, Error };

struct QuoteError {
    std::string message;
};

// Splits one record starting at `pos` into `fields`. Empty lines give Outcome::Empty.
class Tokenizer {
public:
    Tokenizer(std::string_view text, char delimiter, TextArena* arena = nullptr)
        : text_(text), delim_(delimiter), arena_(arena) {
        // One table lookup per character ends an unquoted field. The quote is not a stop, so a
        // quote inside an unquoted field, as in 5" disk, stays plain text. The unsigned char casts
        // keep bytes above 127 from becoming negative indexes.
        stops_.fill(false);
        stops_[static_cast<unsigned char>(delimiter)] = true;
        stops_['\r'] = stops_['\n'] = true;
    }

    Outcome next(std::vector<Cell>& fields, QuoteError& error) {
        fields.clear();
        const std::size_t n = text_.size();
        if (pos_ >= n) return Outcome::End;
        if (text_[pos_] == '\n' || text_[pos_] == '\r') {
            skip_newline();
            return Outcome::Empty;
        }
        while (true) {
            // A cell is added before looking for more text, so a delimiter at the very end still
            // opens an empty last field: "a," gives two cells.
            Cell& cell = fields.emplace_back();
            cell.kind = CellKind::Text;
            if (pos_ < n && text_[pos_] == '"') {
                if (!read_quoted(cell.text, error)) return Outcome::Error;
            } else {
                const std::size_t start = pos_;
                while (pos_ < n && !stops_[static_cast<unsigned char>(text_[pos_])])
                    ++pos_;
                cell.text = text_.substr(start, pos_ - start);
            }
            if (pos_ >= n) return Outcome::Record;
            if (text_[pos_] == delim_) {
                ++pos_;
                continue;
            }
            skip_newline();
            return Outcome::Record;
        }
    }

private:
    void skip_newline() {
        // "\r\n" is one line end, and so is either character alone; without the look-ahead each
        // "\r\n" would leave an extra Empty behind.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }

    // A field without doubled quotes stays a view of the text; one with them is unescaped
    // into the arena (or dropped, when only the number of fields matters). After the
    // closing quote only spaces may come before the delimiter or the line end.
    bool read_quoted(std::string_view& out, QuoteError& error) {
        const std::size_t n = text_.size();
        ++pos_;
        const std::size_t start = pos_;
        bool escaped = false;
        while (true) {
            const std::size_t q = text_.find('"', pos_);
            if (q == std::string_view::npos) {
                error.message = "Quoted field unterminated";
                return false;
            }
            if (escaped) scratch_.append(text_.data() + pos_, q - pos_);
            pos_ = q + 1;
            if (pos_ < n && text_[pos_] == '"') {
                if (!escaped) {
                    // The first doubled quote copies what was read so far, replacing what an
                    // earlier field left in scratch_; later pieces are appended. For "a""b" in
                    // quotes, scratch_ goes from a to a" and, at the closing quote, to a"b.
                    scratch_.assign(text_.data() + start, q - start);
                    escaped = true;
                }
                scratch_.push_back('"');
                ++pos_;
                continue;
            }
            std::size_t after = pos_;
            // With a space as the delimiter, the space after the closing quote must stay, since it
            // separates the fields.
            while (after < n && text_[after] == ' ' && delim_ != ' ')
                ++after;
            if (after >= n || text_[after] == delim_ || text_[after] == '\n' ||
                text_[after] == '\r') {
                if (!escaped)
                    out = text_.substr(start, q - start);
                else
                    out = arena_ ? arena_->store(scratch_) : std::string_view();
                // Leaves pos_ on the delimiter, the line end or the end of the text, which is what
                // next() tests after every field.
                pos_ = after;
                return true;
            }
            error.message = "Trailing quote on quoted field is malformed";
            return false;
        }
    }

    std::string_view text_;
    char delim_;
    TextArena* arena_;
    std::string scratch_;
    std::size_t pos_ = 0;
    std::array<bool, 256> stops_{};
};

std::string plural_rows(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " row" : " rows");
}

} // namespace

char detect_delimiter(std::string_view text) {
    static constexpr std::array<char, 4> kCandidates = {',', '\t', '|', ';'};
    static constexpr int kPreview = 10;
    char best = ',';
    double best_delta = -1, best_avg = 0;
    std::vector<Cell> fields;
    for (char candidate : kCandidates) {
        // No arena is passed because just the field counts matter here, so the trial stores no
        // unescaped text.
        Tokenizer tok(text, candidate);
        QuoteError error;
        int records = 0;
        std::size_t total = 0, delta = 0, previous = 0;
        while (records < kPreview) {
            const Outcome o = tok.next(fields, error);
            // A quote error ends this candidate's trial without failing; the records counted
            // before it still take part in the choice.
            if (o == Outcome::End || o == Outcome::Error) break;
            if (o == Outcome::Empty) continue;
            // delta adds up the change in field count from one record to the next: counts of 3, 2,
            // 3 give 1 + 1 = 2, and an even table gives 0.
            if (records > 0)
                delta +=
                    fields.size() > previous ? fields.size() - previous : previous - fields.size();
            previous = fields.size();
            total += fields.size();
            ++records;
        }
        if (records == 0) continue;
        const double avg = static_cast<double>(total) / records;
        // A candidate that hardly ever splits a line would look perfectly consistent at one field
        // per record, so it is ruled out before the comparison.
        if (avg <= 1.99) continue;
        const double d = static_cast<double>(delta);
        // The smallest delta wins, then the higher average; on a full tie the earlier candidate
        // stays. The starting -1 marks that none has qualified yet.
        if (best_delta < 0 || d < best_delta || (d == best_delta && avg > best_avg)) {
            best = candidate;
            best_delta = d;
            best_avg = avg;
        }
    }
    return best;
}

struct CsvRecords::State {
    State(std::string_view text, TextArena& arena) : tok(text, detect_delimiter(text), &arena) {}
    Tokenizer tok;
    QuoteError error;
    std::vector<std::string> columns;
    bool have_header = false;
    std::size_t data_index = 0; // records after the header, dropped ones included
    std::size_t skipped = 0;
    // The set keeps each distinct report once, and report_order remembers the order in which they
    // first appeared, which the sorted set would lose.
    std::set<std::string> reports;
    std::vector<std::string> report_order;
};

CsvRecords::CsvRecords(std::string_view text, TextArena& arena)
    : s_(std::make_unique<State>(text, arena)) {}

CsvRecords::~CsvRecords() = default;

const std::vector<std::string>& CsvRecords::columns() const {
    return s_->columns;
}

bool CsvRecords::has_header() const {
    return s_->have_header;
}

bool CsvRecords::next(std::vector<Cell>& fields) {
    State& s = *s_;
    while (true) {
        const Outcome o = s.tok.next(fields, s.error);
        if (o == Outcome::End) return false;
        if (o == Outcome::Empty) continue;
        if (o == Outcome::Error) {
            std::string text_out = "CSV file could not be parsed: " + s.error.message;
            // data_index has not yet counted the failing record, hence the + 1: a failure right
            // after the header is reported as 1. A failure in the header itself gets no number.
            if (s.have_header) text_out += " near line " + std::to_string(s.data_index + 1);
            text_out += ". Check the file for an unbalanced quote (\") character.";
            throw Error(text_out, ErrorCode::InvalidInput);
        }
        if (!s.have_header) {
            std::vector<std::string> names;
            names.reserve(fields.size());
            // Only header names are trimmed; data cells are passed on with their spaces.
            for (const Cell& c : fields)
                names.emplace_back(text::trim(c.text));
            s.columns = unique_header_names(names);
            s.have_header = true;
            continue;
        }
        ++s.data_index;
        // On a mismatch the loop goes on to the next record, and the tokenizer clears `fields`
        // first, so a caller never gets a dropped record's cells.
        if (fields.size() == s.columns.size()) return true;
        ++s.skipped;
        const std::size_t expected = s.columns.size();
        std::string report = (fields.size() < expected ? "Too few fields: expected "
                                                       : "Too many fields: expected ") +
                             std::to_string(expected) + " fields but parsed " +
                             std::to_string(fields.size());
        if (s.reports.insert(report).second) s.report_order.push_back(std::move(report));
    }
}

std::optional<std::string> CsvRecords::skipped_rows_warning() const {
    if (!s_->skipped) return std::nullopt;
    std::string warning = plural_rows(s_->skipped) + " skipped: ";
    for (std::size_t i = 0; i < s_->report_order.size(); ++i) {
        if (i) warning += "; ";
        warning += s_->report_order[i];
    }
    return warning;
}

RowSet read_csv(std::string owned) {
    RowSet set;
    // The string sits on the heap so that its characters stay put when the RowSet is moved; moving
    // a short std::string itself could relocate them and leave the cells dangling.
    set.source = std::make_unique<const std::string>(std::move(owned));
    CsvRecords records(*set.source, set.arena);
    std::vector<Cell> fields;
    while (records.next(fields)) {
        Row& row = set.rows.emplace_back();
        // Index into column_lists, whose single entry is added after the loop, once the header is
        // known.
        row.columns = 0;
        row.cells = std::move(fields);
        // The moved-from vector is replaced by a new one, reserved to this row's width because
        // every accepted row has the same number of cells.
        fields = std::vector<Cell>();
        fields.reserve(row.cells.size());
    }
    if (records.has_header()) set.column_lists.push_back(records.columns());
    set.skipped_rows_warning = records.skipped_rows_warning();
    return set;
}

} // namespace vantrel::ingest
