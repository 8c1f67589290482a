/*
 * Turns the point model into text and reads such text back. Writing builds the whole text in
 * memory first, then hands it to an atomic file in one piece. Both readers go through the file
 * once, forward only, so titles, names and blocks must come in that order. Position is the only
 * link between the sections: the title slots say how many blocks to look for, and a line's index
 * in its block picks the name. Loading replaces the rows and fills them by pointer, while
 * importing adds each position by name.
 */
#include "points/PointsFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "image/AtomicFile.h"
#include "image/SaveGuard.h"
#include "points/PointTexts.h"

namespace {

constexpr char kTitleHeader[] = "File_Names = {";
constexpr char kNameHeader[] = "Point_Names = {";
constexpr char kBlockHeader[] = "Points(:,:,";

// One line at a time, without its line end (LF, or CR LF).
class LineReader {
 public:
  // The file is borrowed: whoever opened it closes it.
  explicit LineReader(FILE* file) : file_(file) {}
  bool Next(std::string* line) {
    line->clear();
    int c;
    // Tells an empty line from the end of the file: a lone LF gives true with empty text, and a
    // last line without a line end is still delivered.
    bool any = false;
    while ((c = std::getc(file_)) != EOF) {
      any = true;
      if (c == '\n') break;
      line->push_back(char(c));
    }
    if (!any) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

 private:
  FILE* file_;
};

bool StartsWith(const std::string& line, const char* prefix) {
  // compare cuts the range to the line's length, so a line shorter than the prefix is simply
  // unequal.
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsTitleHeader(const std::string& line) { return StartsWith(line, kTitleHeader); }
// Nothing may follow the brace.
bool IsNameHeader(const std::string& line) { return line == kNameHeader; }
bool IsBlockHeader(const std::string& line) { return StartsWith(line, kBlockHeader); }

// The header line is consumed too, so the next read gives the first line of the section's content.
bool SkipTo(LineReader& reader, bool (*isHeader)(const std::string&)) {
  std::string line;
  while (reader.Next(&line))
    if (isHeader(line)) return true;
  return false;
}

// The text between the opening quote and the last character.
std::string ItemText(const std::string& line) {
  // "'A.hdr'" has 7 characters, so substr(1, 5) gives "A.hdr". A lone quote gives an empty text.
  return line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
}

// The items of a list up to its closing "}" line; false when the file ends first
// (the items read so far are kept).
bool ReadList(LineReader& reader, const std::function<void(const std::string&)>& onItem) {
  std::string line;
  while (reader.Next(&line)) {
    if (!line.empty() && line[0] == '}') return true;
    // Lines that start with neither a brace nor a quote are passed over and take no place in the
    // list.
    if (!line.empty() && line[0] == '\'') onItem(line);
  }
  return false;
}

// The lines of a block up to its closing "]" line, each with its index.
bool ReadBlock(LineReader& reader, const std::function<void(size_t, const std::string&)>& onLine) {
  std::string line;
  // Blank and unreadable lines are counted as well, which keeps later lines matched to their
  // names.
  for (size_t k = 0; reader.Next(&line); ++k) {
    if (!line.empty() && line[0] == ']') return true;
    onLine(k, line);
  }
  return false;
}

// Titles in file order, each resolved to the first open document of that exact
// title or to null (with the message captioned by the line from its quote).
bool ReadTitles(LineReader& reader, const std::vector<OpenPointDocument>& documents,
                const PointsFileMessage& show, std::vector<PointDocument>* slots) {
  return ReadList(reader, [&](const std::string& line) {
    const std::string title = ItemText(line);
    PointDocument found = nullptr;
    for (const OpenPointDocument& open : documents) {
      if (open.title == title) {
        found = open.document;
        break;
      }
    }
    // ReadList passes on only lines that start with a quote, so size() - 1 cannot wrap around. The
    // caption lives in a temporary that is gone after this statement, so show must not keep the
    // pointer.
    if (!found) show(pointtexts::kDocumentNotOpen, line.substr(0, line.size() - 1).c_str());
    // A null slot is stored too; dropping it would give the following titles the wrong blocks.
    slots->push_back(found);
  });
}

FILE* OpenForReading(const char* path, const PointsFileMessage& show) {
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) show(std::string("读取文件时出错 (") + (path ? path : "") + ")", nullptr);
  return file;
}

// Closes the file, so a caller must return at once and not touch it again. Points already added to
// the model stay.
bool LoadError(FILE* file, const PointsFileMessage& show) {
  std::fclose(file);
  show(pointtexts::kLoadError, nullptr);
  return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at text[*at] (after optional white space); *at moves past it.
bool ParseDecimal(const std::string& text, size_t* at, float* value) {
  // The caller's position and value are written only on success.
  size_t i = *at;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // from_chars takes a minus only, so a plus is stepped over.
  const bool plus = i < text.size() && text[i] == '+';
  if (plus) ++i;
  const size_t start = i;
  // After a plus no minus is taken, so "+-5" finds no digits and fails.
  if (!plus && i < text.size() && text[i] == '-') ++i;
  // Counts digits on both sides of the point: "5." and ".5" pass, "." fails.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead with a second index, so an exponent letter without digits is not taken: "3e"
    // reads as 3 and leaves the "e" in the text.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // from_chars does not take "+" after the exponent letter either.
  std::string number = text.substr(start, i - start);
  // A leading plus lies before start, so this one can only belong to the exponent: "1.5e+3"
  // becomes "1.5e3".
  number.erase(std::remove(number.begin(), number.end(), '+'), number.end());
  float parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // A value such as "1e50" is well formed but out of float range, and from_chars reports that as
  // an error.
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return false;
  *value = parsed;
  *at = i;
  return true;
}

}  // namespace

bool ParsePointsFileLine(const std::string& line, float* x, float* y) {
  size_t at = 0;
  float first, second;
  if (!ParseDecimal(line, &at, &first)) return false;
  // Without this check "1.5-2" would pass as two numbers.
  if (at >= line.size() || !IsSpace(line[at])) return false;
  // Text after the second number is ignored.
  if (!ParseDecimal(line, &at, &second)) return false;
  *x = first;
  *y = second;
  return true;
}

std::string PointsFileText(const PointModel& model, const std::vector<OpenPointDocument>& documents) {
  auto titleOf = [&](PointDocument document) {
    for (const OpenPointDocument& open : documents)
      if (open.document == document) return open.title;
    return std::string();
  };
  // Collects each document once, in the order the rows first mention it.
  std::vector<PointDocument> written;
  for (const NamedPoint* point : model.Rows())
    for (int i = 0; i < point->count; ++i)
      if (std::find(written.begin(), written.end(), point->data[i].document) == written.end())
        written.push_back(point->data[i].document);
  // Title and document are sorted as a pair, because the title list and the blocks below must
  // follow the same order.
  std::vector<std::pair<std::string, PointDocument>> sorted;
  for (PointDocument document : written) sorted.emplace_back(titleOf(document), document);
  // Stable, so documents with equal titles keep the order in which they were collected.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return CompareTextIgnoringCase(a.first, b.first) < 0;
  });

  std::string text = std::string(kTitleHeader) + "\n";
  for (const auto& entry : sorted) text += "'" + entry.first + "'\n";
  text += "};\n\n";
  text += std::string(kNameHeader) + "\n";
  for (const NamedPoint* point : model.Rows()) text += "'" + point->name + "'\n";
  text += "};\n\n";
  for (size_t k = 0; k < sorted.size(); ++k) {
    // Block numbers start at 1: k = 0 writes "Points(:,:,1) = [".
    text += std::string(kBlockHeader) + std::to_string(k + 1) + ") = [\n";
    for (const NamedPoint* point : model.Rows()) {
      const int entry = point->EntryIndexOf(sorted[k].second);
      if (entry < 0) {
        // The filler line holds the row's place; leaving it out would shift every later position
        // to the wrong name.
        text += "NaN NaN\n";
        continue;
      }
      // A value in float range takes at most 47 characters with %f (sign, 39 digits, point, 6
      // decimals), so two of them fit easily.
      char line[160];
      std::snprintf(line, sizeof line, "%f %f\n", point->data[entry].x, point->data[entry].y);
      text += line;
    }
    text += "];\n\n";
  }
  return text;
}

bool WritePointsFile(const char* path, const PointModel& model,
                     const std::vector<OpenPointDocument>& documents, const PointsFileMessage& show) {
  const std::string text = PointsFileText(model, documents);
  bool written = false;
  if (path) {
    AtomicFile file(path);
    // The order matters: nothing is written to a file that did not open, and commit runs only
    // after the full length went out.
    written = file.ok() && std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size() &&
              file.commit();
  }
  if (!written) show(std::string("错误节能文件 (") + (path ? path : "") + ")", nullptr);
  return written;
}

bool LoadPointsFile(const char* path, PointModel& model,
                    const std::vector<OpenPointDocument>& documents, const PointsFileMessage& show) {
  const ReadGuard guard(path);
  FILE* file = OpenForReading(path, show);
  if (!file) return false;
  LineReader reader(file);
  std::vector<PointDocument> slots;
  // A missing or cut title list fails here, while the model still holds its old points.
  if (!SkipTo(reader, IsTitleHeader) || !ReadTitles(reader, documents, show, &slots))
    return LoadError(file, show);
  if (!SkipTo(reader, IsNameHeader)) return LoadError(file, show);
  model.DeleteAllPoints();
  std::vector<NamedPoint*> loaded;
  // Rows are made before any position is known, hence the null document, and their pointers are
  // kept in file order for the blocks.
  const bool namesComplete = ReadList(reader, [&](const std::string& line) {
    NamedPoint* point = nullptr;
    model.AddPoint(nullptr, nullptr, ItemText(line).c_str(), 0, 0, &point, nullptr, false, false,
                   false);
    loaded.push_back(point);
  });
  if (!namesComplete) return LoadError(file, show);
  // A null slot still consumes its block, so the next title finds its own. Blocks beyond the last
  // title are not read.
  for (PointDocument document : slots) {
    if (!SkipTo(reader, IsBlockHeader)) return LoadError(file, show);
    const bool complete = ReadBlock(reader, [&](size_t k, const std::string& line) {
      float x, y;
      // Lines past the last name are dropped here, before loaded[k] is used.
      if (!document || k >= loaded.size() || !ParsePointsFileLine(line, &x, &y)) return;
      // A document listed twice keeps the first block's positions.
      if (loaded[k]->EntryIndexOf(document) >= 0) return;
      model.AddPoint(loaded[k], document, nullptr, x, y, nullptr, nullptr, false, false, true);
    });
    if (!complete) return LoadError(file, show);
  }
  std::fclose(file);
  return true;
}

bool ImportPointsFile(const char* path, PointModel& model,
                      const std::vector<OpenPointDocument>& documents,
                      const std::function<OverwriteAnswer()>& askOverwrite,
                      const PointsFileMessage& show) {
  const ReadGuard guard(path);
  FILE* file = OpenForReading(path, show);
  if (!file) return false;
  LineReader reader(file);
  if (!SkipTo(reader, IsTitleHeader)) return LoadError(file, show);
  bool overwrite = false;
  if (model.RowCount() > 0) {
    // Without a callback the answer counts as Cancel, so a model with points is never changed
    // unasked.
    const OverwriteAnswer answer = askOverwrite ? askOverwrite() : OverwriteAnswer::Cancel;
    if (answer == OverwriteAnswer::Cancel) {
      // Cancelling is no load error, so the file is closed here directly and no message appears.
      std::fclose(file);
      return false;
    }
    // Stays false when the model was empty and nobody was asked.
    overwrite = answer == OverwriteAnswer::Yes;
  }
  std::vector<PointDocument> slots;
  if (!ReadTitles(reader, documents, show, &slots)) return LoadError(file, show);
  if (!SkipTo(reader, IsNameHeader)) return LoadError(file, show);
  // Names are kept as text and no rows are made yet. Unlike in loading, a name without a readable
  // position in an open document adds nothing to the model.
  std::vector<std::string> names;
  if (!ReadList(reader, [&](const std::string& line) { names.push_back(ItemText(line)); }))
    return LoadError(file, show);
  for (PointDocument document : slots) {
    if (!SkipTo(reader, IsBlockHeader)) return LoadError(file, show);
    const bool complete = ReadBlock(reader, [&](size_t k, const std::string& line) {
      float x, y;
      if (!document || k >= names.size() || !ParsePointsFileLine(line, &x, &y)) return;
      model.AddPoint(nullptr, document, names[k].c_str(), x, y, nullptr, nullptr, true, overwrite,
                     true);
    });
    if (!complete) return LoadError(file, show);
  }
  std::fclose(file);
  return true;
}
