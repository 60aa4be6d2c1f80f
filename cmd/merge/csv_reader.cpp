#include "csv_reader.h"

#include <cstring>

namespace svgfill::merge {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

CsvReader::CsvReader(ByteSource& source, std::string name, CsvLimits limits, char delimiter)
    : source_(source),
      name_(std::move(name)),
      limits_(limits),
      delimiter_(delimiter),
      buffer_(kBufferSize) {}

// Reads until the buffer holds the first line whole (or is full, or the file ends) and counts
// the candidates outside quotes.
void CsvReader::detectDelimiter() {
  constexpr char kCandidates[] = {',', ';', '\t', '|'};
  for (;;) {
    bool quoted = false;
    std::size_t counts[4] = {};
    bool lineEnded = false;
    for (std::size_t i = pos_; i < size_; ++i) {
      const char c = static_cast<char>(buffer_[i]);
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n') {
        lineEnded = true;
        break;
      }
      for (std::size_t k = 0; k < 4; ++k) counts[k] += c == kCandidates[k] ? 1 : 0;
    }
    if (lineEnded || size_ == buffer_.size() || !fill()) {
      std::size_t best = 0;
      for (std::size_t k = 1; k < 4; ++k) {
        if (counts[k] > counts[best]) best = k;
      }
      delimiter_ = kCandidates[best];
      return;
    }
  }
}

// Reads more bytes into the buffer after those not yet taken; false at the end or on a failure
// (error_ set). A read that gives nothing and neither end nor error is repeated.
bool CsvReader::fill() {
  if (ended_ || error_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, size_ - pos_);
    size_ -= pos_;
    pos_ = 0;
  }
  for (;;) {
    ReadResult r = source_.read(std::span(buffer_).subspan(size_));
    size_ += r.count;
    if (r.err) {
      error_ = std::move(r.err);
      return false;
    }
    if (r.end) ended_ = true;
    if (r.count > 0) return true;
    if (ended_) return false;
  }
}

bool CsvReader::fail(long long line, std::string_view what) {
  error_ = Error(ErrorKind::InvalidArgument,
                 name_ + ": line " + std::to_string(line) + ": " + std::string(what));
  return false;
}

bool CsvReader::endCell() {
  if (ends_.size() == limits_.cells) {
    return fail(recordLine_, "more than " + std::to_string(limits_.cells) + " cells in one row");
  }
  ends_.push_back(text_.size());
  return true;
}

bool CsvReader::append(unsigned char byte) {
  if (text_.size() == limits_.bytes) {
    return fail(recordLine_, "a row longer than " + std::to_string(limits_.bytes) + " bytes");
  }
  text_.push_back(static_cast<char>(byte));
  return true;
}

CsvReader::Status CsvReader::next() {
  if (error_) return Status::Failed;
  text_.clear();
  ends_.clear();
  cells_.clear();

  // The first bytes are read before anything, so that a byte-order mark is seen whole.
  if (!started_) {
    started_ = true;
    while (size_ < 3 && fill()) {
    }
    if (error_) return Status::Failed;
    if (size_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    if (delimiter_ == kDetectDelimiter) detectDelimiter();
    if (error_) return Status::Failed;
  }
  // The record begins here, also for an error of the source before its first byte.
  recordLine_ = line_;
  if (pos_ == size_ && !fill()) return error_ ? Status::Failed : Status::End;

  enum class State { CellStart, Unquoted, Quoted, AfterQuote, CarriageReturn, Done };
  State state = State::CellStart;
  long long quoteLine = 0;  // where the open quoted cell began
  while (state != State::Done) {
    if (pos_ == size_ && !fill()) {
      if (error_) return Status::Failed;
      // The file ends the record.
      if (state == State::Quoted) {
        fail(quoteLine, "a quoted cell is not closed before the end of the file");
        return Status::Failed;
      }
      if (state == State::CarriageReturn) {
        fail(line_, "a carriage return without a line feed");
        return Status::Failed;
      }
      break;
    }
    unsigned char c = buffer_[pos_++];
    if (state == State::CellStart) {
      if (c == '"') {
        state = State::Quoted;
        quoteLine = line_;
        continue;
      }
      state = State::Unquoted;
    }
    switch (state) {
      case State::Unquoted:
      case State::AfterQuote:
        if (c == '"' && state == State::AfterQuote) {
          // A doubled quote stands for one.
          if (!append(c)) return Status::Failed;
          state = State::Quoted;
        } else if (c == delimiter_) {
          if (!endCell()) return Status::Failed;
          state = State::CellStart;
        } else if (c == '\n') {
          ++line_;
          state = State::Done;
        } else if (c == '\r') {
          state = State::CarriageReturn;
        } else if (state == State::AfterQuote) {
          fail(line_, "text after the closing quote of a cell");
          return Status::Failed;
        } else if (c == '"') {
          fail(line_, "a quote inside a cell that does not begin with one");
          return Status::Failed;
        } else if (!append(c)) {
          return Status::Failed;
        }
        break;
      case State::Quoted:
        if (c == '"') {
          state = State::AfterQuote;
          break;
        }
        if (c == '\n') ++line_;
        if (!append(c)) return Status::Failed;
        break;
      case State::CarriageReturn:
        if (c != '\n') {
          fail(line_, "a carriage return without a line feed");
          return Status::Failed;
        }
        ++line_;
        state = State::Done;
        break;
      case State::CellStart:
      case State::Done:
        break;
    }
  }
  if (!endCell()) return Status::Failed;
  std::size_t start = 0;
  for (std::size_t end : ends_) {
    cells_.emplace_back(text_.data() + start, end - start);
    start = end;
  }
  return Status::Record;
}

}  // namespace svgfill::merge
