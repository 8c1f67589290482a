#pragma once
// The points file ("points.m"): matrix assignments a numerical tool loads as
// they stand. A cell list of document titles, a cell list of point names in
// list order, and per document one block of "x y" lines in name order ("NaN
// NaN" where the point has no position there):
//
//   File_Names = {
//   'A.hdr'
//   };
//
//   Point_Names = {
//   'P_63_63'
//   };
//
//   Points(:,:,1) = [
//   10.500000 20.250000
//   ];
//
// Only documents holding a position are written, sorted by title without regard
// to case. Titles and names are written as they are (a quote inside one is not
// escaped). The reader recognises headers by their beginning ("Point_Names = {"
// must end the line), takes the k-th block for the k-th title and the k-th line
// of a block for the k-th name, accepts LF and CR LF line ends, and gives a
// position only for a line that begins with two decimal numbers (read as
// 32-bit floats). A title that names no open document loses its block, with one
// message; a file that ends early keeps what was read and reports it.
#include <functional>
#include <string>
#include <vector>

#include "points/PointModel.h"

struct OpenPointDocument {
  PointDocument document = nullptr;
  std::string title;
};

// What reading and writing show the user. caption null: the application's title.
using PointsFileMessage = std::function<void(const std::string& text, const char* caption)>;

// The file's text for the model's points; titles come from documents (a document
// not listed there is written with an empty title).
std::string PointsFileText(const PointModel& model, const std::vector<OpenPointDocument>& documents);

// Writes PointsFileText to path, replacing it only when everything was written.
// False, after a message naming the file, when it could not be written.
bool WritePointsFile(const char* path, const PointModel& model,
                     const std::vector<OpenPointDocument>& documents, const PointsFileMessage& show);

// Replaces all points by the file's (the existing points go only once its
// name list is found). documents: the open documents in the platform's order;
// a title names the first one of equal title (case and bytes must match). True
// when the whole file was read; false after the message for a file that cannot
// be opened or ends early.
bool LoadPointsFile(const char* path, PointModel& model,
                    const std::vector<OpenPointDocument>& documents, const PointsFileMessage& show);

enum class OverwriteAnswer { Yes, No, Cancel };

// Merges the file's points into the model by name (case ignored; unknown names
// make new rows). When the model holds points, askOverwrite is asked once the
// file's title list is found: Yes moves positions a point already has in a
// document to the file's values, No keeps them, Cancel ends without a change.
// True when the whole file was read.
bool ImportPointsFile(const char* path, PointModel& model,
                      const std::vector<OpenPointDocument>& documents,
                      const std::function<OverwriteAnswer()>& askOverwrite,
                      const PointsFileMessage& show);

// The two numbers a block line begins with (optional white space, sign, digits,
// point, fraction, exponent; white space between). False for "NaN NaN", empty
// lines, anything else, and values beyond the float range.
bool ParsePointsFileLine(const std::string& line, float* x, float* y);
