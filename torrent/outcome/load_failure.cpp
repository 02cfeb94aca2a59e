/*
 * Looks up the row of each load failure and warning, fills the row's sentence with figures taken
 * from an outcome, and keeps the last load outcome for each thread. RowOf turns an enum value into
 * an index into its table. FillSentence walks the sentence once: Figure supplies each {figure},
 * and a [part] holding an unknown figure is cut back out. The loaders call SetLastLoadOutcome, and
 * LastLoadOutcome returns a copy to callers on the same thread.
 */
#include "torrent/outcome/load_failure.h"

#include <cstring>

#include "bencode/decoder.h"

namespace {

// Being thread_local, loads on other threads never overwrite this value.
thread_local LoadOutcome lastOutcome;

// strerror_r in its GNU form: the text may live in `buffer` or elsewhere.
std::string SystemErrorText(int error)
{
    char buffer[256];
    // The result is copied into the std::string before `buffer` goes out of scope, wherever the
    // text lives.
    return strerror_r(error, buffer, sizeof buffer);
}

std::string PlainNumber(int64_t number)
{
    return std::to_string(number);
}

constexpr SentenceStyle kEnglish{SystemErrorText, PlainNumber};

// The figure `name` of `outcome` in `style`; `known` turns false for one the outcome lacks.
std::string Figure(std::string_view name, const LoadOutcome& outcome, const SentenceStyle& style, bool& known)
{
    if (name == "error") {
        known = outcome.systemError != 0;
        return known ? style.systemError(outcome.systemError) : std::string();
    }
    if (name == "byte") {
        // An offset of -1 marks the figure unknown. FillSentence then drops the whole bracket, so
        // "not bencode[ (decoding stopped at byte {byte})]" becomes "not bencode".
        known = outcome.offset >= 0;
        return style.number(outcome.offset);
    }
    if (name == "hash")
        return std::string(outcome.warnings.OtherInfoHash());
    if (name == "max-mib")
        return style.number(kMaxFileSize / (1024 * 1024));
    if (name == "max-depth")
        return style.number(kMaxNestingDepth);
    return style.number(kMaxValueCount);  // "max-values": the table's checks allow no other
}

}  // namespace

const LoadFailureRow* RowOf(LoadFailure failure) noexcept
{
    const auto value = static_cast<size_t>(failure);
    // Failure rows start at CannotOpen (value 1), so value 1 maps to index 0; None and values past
    // the table get nullptr.
    return value >= 1 && value <= kLoadFailureRows.size() ? &kLoadFailureRows[value - 1] : nullptr;
}

const LoadWarningRow* RowOf(LoadWarning warning) noexcept
{
    const auto value = static_cast<size_t>(warning);
    // Warning rows start at value 0, so the index is the value itself.
    return value < kLoadWarningRows.size() ? &kLoadWarningRows[value] : nullptr;
}

LoadFailure LoadFailureOf(const DecodeStatus& status) noexcept
{
    if (status.error == DecodeError::None)
        return LoadFailure::None;
    // A refusal already carries a LoadFailure value rather than a DecodeError.
    if (status.error == DecodeError::Refused)
        return static_cast<LoadFailure>(status.refusal);
    for (const LoadFailureRow& row : kLoadFailureRows)
        if (row.decoded == status.error)
            return row.failure;
    return LoadFailure::NotBencode;
}

std::string FillSentence(std::string_view sentence, const LoadOutcome& outcome, const SentenceStyle& style)
{
    std::string filled;
    size_t partStart = 0;
    bool partKnown = true;
    for (size_t i = 0; i < sentence.size(); ++i) {
        const char c = sentence[i];
        if (c == '[') {
            // The output's length is recorded here so that ']' can cut back to it, removing the
            // bracket's text.
            partStart = filled.size();
            partKnown = true;
        } else if (c == ']') {
            if (!partKnown)
                filled.resize(partStart);
        } else if (c == '{') {
            // The table's static checks give every row's '{' a matching '}'.
            const size_t close = sentence.find('}', i);
            bool known = true;
            filled += Figure(sentence.substr(i + 1, close - i - 1), outcome, style, known);
            partKnown = partKnown && known;
            // The loop's increment then steps past the '}'.
            i = close;
        } else {
            filled += c;
        }
    }
    return filled;
}

const char* FailureCode(LoadFailure failure)
{
    const LoadFailureRow* row = RowOf(failure);
    return row ? row->code : nullptr;
}

std::string DescribeFailure(const LoadOutcome& outcome)
{
    const LoadFailureRow* row = RowOf(outcome.failure);
    return row ? FillSentence(row->english, outcome, kEnglish) : std::string();
}

const char* WarningCode(LoadWarning warning)
{
    const LoadWarningRow* row = RowOf(warning);
    // Unlike FailureCode, an unknown value gives an empty string rather than nullptr.
    return row ? row->code : "";
}

std::string DescribeWarning(LoadWarning warning, const LoadOutcome& outcome)
{
    const LoadWarningRow* row = RowOf(warning);
    return row ? FillSentence(row->english, outcome, kEnglish) : std::string();
}

LoadOutcome LastLoadOutcome()
{
    return lastOutcome;
}

void SetLastLoadOutcome(const LoadOutcome& outcome) noexcept
{
    lastOutcome = outcome;
}
