// Grid centres from named corners, and the transfer of points through a
// panorama conversion.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "points/GridCentres.h"
#include "points/PanoramaPointTransfer.h"
#include "points/PointTexts.h"

namespace {

// The tests tell documents apart by address alone: two distinct objects give two distinct non-null
// handles, which leaves nullptr free to mean that there is no document.
const int kDocA = 1, kDocB = 2;
const PointDocument A = &kDocA;
const PointDocument B = &kDocB;

// The names come back in list order, so comparing the result with a vector checks the order of the
// rows as well as their names.
std::vector<std::string> Names(const PointModel& model) {
  std::vector<std::string> names;
  for (const NamedPoint* p : model.Rows()) names.push_back(p->name);
  return names;
}

// Corners P_c_r of columns and rows 63 … 65 at (10 c, 10 r) (skipping one when asked).
void Corners(PointModel* model, const char* skip = nullptr) {
  for (int r = 63; r <= 65; ++r)
    for (int c = 63; c <= 65; ++c) {
      char name[32];
      std::snprintf(name, sizeof name, "P_%02d_%02d", c, r);
      // The skip is by whole name, so it must be spelled as the format above prints it; a name
      // that matches no corner leaves all nine points in.
      if (skip && std::string(name) == skip) continue;
      model->AddPoint(nullptr, A, name, float(10 * c), float(10 * r), nullptr, nullptr, false, false, false);
    }
}

TEST(GridCentres, AThreeByThreeBlockGivesFourCentres) {
  PointModel model;
  Corners(&model);
  model.AddPoint(nullptr, A, "P_200_5", 1, 1, nullptr, nullptr, false, false, false);  // outside the grid
  model.AddPoint(nullptr, A, "other", 1, 1, nullptr, nullptr, false, false, false);
  // If this point were read as a corner of A, the first centre would move far away from (635,
  // 635).
  model.AddPoint(nullptr, B, "P_63_63", 999, 999, nullptr, nullptr, false, false, false);  // other document
  EXPECT_EQ(FindGridCentres(model, A), nullptr);
  // The twelve rows added above are gone and only the centres remain, columns running fastest.
  // Each centre takes the column and row of its square's lowest corner.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"C_63_63", "C_64_63", "C_63_64", "C_64_64"}));
  // The square of C_63_63 spans 630 to 640 both ways, so its centre is 635; row 3 is C_64_64,
  // spanning 640 to 650, hence 645.
  EXPECT_NEAR(model.Rows()[0]->data[0].x, 635, 1e-3);
  EXPECT_NEAR(model.Rows()[0]->data[0].y, 635, 1e-3);
  EXPECT_NEAR(model.Rows()[3]->data[0].x, 645, 1e-3);
  EXPECT_EQ(model.Rows()[1]->data[0].document, A);
}

TEST(GridCentres, AMissingCornerCostsTheSquaresThatUseIt) {
  PointModel model;
  // P_65_65 belongs to one square only, the one named after (64, 64), so three of the four centres
  // survive.
  Corners(&model, "P_65_65");
  FindGridCentres(model, A);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"C_63_63", "C_64_63", "C_63_64"}));
}

TEST(GridCentres, TheCentreIsWhereTheDiagonalsCross) {
  PointModel model;
  // The mean of these corners is (7.5, 7.5), so averaging them would not pass for the crossing of
  // the diagonals.
  const float corners[4][2] = {{0, 0}, {10, 0}, {0, 10}, {20, 20}};  // a kite
  const char* names[4] = {"P_10_10", "P_11_10", "P_10_11", "P_11_11"};
  for (int k = 0; k < 4; ++k)
    model.AddPoint(nullptr, A, names[k], corners[k][0], corners[k][1], nullptr, nullptr, false, false, false);
  FindGridCentres(model, A);
  ASSERT_EQ(model.RowCount(), 1);
  // Diagonals (0,0)–(20,20) and (10,0)–(0,10) cross at (5, 5).
  EXPECT_NEAR(model.Rows()[0]->data[0].x, 5, 1e-4);
  EXPECT_NEAR(model.Rows()[0]->data[0].y, 5, 1e-4);
}

TEST(GridCentres, WithoutADocumentNothingChanges) {
  PointModel model;
  Corners(&model);
  EXPECT_STREQ(FindGridCentres(model, nullptr), pointtexts::kNoActiveDocument);
  // A refused call keeps the nine corners, whereas a successful one replaces the list.
  EXPECT_EQ(model.RowCount(), 9);
}

TEST(GridCentres, CornerNames) {
  // The accepted names include a blank or a plus sign before a number and text after the last one.
  // 126 is accepted and 127 refused; a negative number, a lower-case p, a missing row and a number
  // too long for an int are refused too.
  const struct { const char* name; bool ok; int c, r; } cases[] = {
      {"P_63_64", true, 63, 64}, {"P_0_126", true, 0, 126}, {"P_ 5_+7x", true, 5, 7},
      {"P_127_3", false, 0, 0}, {"P_-1_3", false, 0, 0},    {"p_3_3", false, 0, 0},
      {"P_3", false, 0, 0},      {"P_3_", false, 0, 0},      {"P_99999999999999999999_1", false, 0, 0},
  };
  for (const auto& c : cases) {
    // No accepted name can yield -1, so an output left unwritten on success would show. After a
    // refusal the outputs are not looked at.
    int column = -1, row = -1;
    EXPECT_EQ(ParseGridCornerName(c.name, &column, &row), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(column, c.c);
      EXPECT_EQ(row, c.r);
    }
  }
}

PanoramaPointTransfer BallToLatLong(const Matrix3& rotation) {
  PanoramaPointTransfer t;
  t.source = A;
  t.sourceWidth = t.sourceHeight = 200;
  t.sourceFormat = PanoramaFormat::MirroredBall;
  t.target = B;
  t.targetWidth = 400;
  t.targetHeight = 200;
  t.targetFormat = PanoramaFormat::LatitudeLongitude;
  t.rotation = rotation;
  return t;
}

const Matrix3 kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);

TEST(PanoramaPointTransfer, TheBallCentreLandsAtTheCentreAndTheCornerIsDropped) {
  PointModel model;
  NamedPoint *centre = nullptr, *corner = nullptr, *elsewhere = nullptr;
  model.AddPoint(nullptr, A, "centre", 100, 100, &centre, nullptr, false, false, false);
  model.AddPoint(nullptr, A, "corner", 3, 4, &corner, nullptr, false, false, false);
  model.AddPoint(nullptr, B, "elsewhere", 7, 7, &elsewhere, nullptr, false, false, false);
  // The result counts the points that gained a position in the target: here the centre alone.
  EXPECT_EQ(TransferPointsToPanorama(model, BallToLatLong(kIdentity)), 1);
  const int e = centre->EntryIndexOf(B);
  // EntryIndexOf gives -1 for a document without a position, so the test must stop here before
  // using it as an index.
  ASSERT_GE(e, 0);
  // The middle of the 200 by 200 ball maps to the middle of the 400 by 200 target, (200, 100).
  EXPECT_NEAR(centre->data[e].x, 200, 1e-3);
  EXPECT_NEAR(centre->data[e].y, 100, 1e-3);
  EXPECT_EQ(centre->xText, "200.0000");
  // At (3, 4) the offset from the ball's centre is (-0.97, -0.96) radii, about 1.36 long, so the
  // point lies outside the disc and has no direction.
  EXPECT_EQ(corner->EntryIndexOf(B), -1);
  EXPECT_EQ(elsewhere->data[0].x, 7);  // points of the target are not sources
  // A transfer adds a second position to the same row and makes no new one.
  EXPECT_EQ(model.RowCount(), 3);
}

TEST(PanoramaPointTransfer, AppliesTheTransposeOfTheRotation) {
  // The rotation takes new-image directions to source directions; 90° about y
  // takes (0, 0, −1) to (−1, 0, 0). A point looking at (−1, 0, 0) in the ball
  // must therefore land at the new image's centre.
  const Matrix3 rotation = AxisAngleRotation(Vector3(0, 1, 0), float(M_PI / 2));
  const Vector3 forward = rotation * Vector3(0, 0, -1);
  // This pins the sense of the rotation first. Applied untransposed, it would take (-1, 0, 0) to
  // (0, 0, 1), the opposite of the centre's direction.
  ASSERT_NEAR(forward.x, -1, 1e-6);
  const Vector2d ball = MirroredBallDirectionToImage(Vector3(-1, 0, 0));
  PointModel model;
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, A, "left", float(ball.u * 200), float(ball.v * 200), &p, nullptr, false, false, false);
  EXPECT_EQ(TransferPointsToPanorama(model, BallToLatLong(rotation)), 1);
  EXPECT_NEAR(p->data[p->EntryIndexOf(B)].x, 200, 0.05);
  EXPECT_NEAR(p->data[p->EntryIndexOf(B)].y, 100, 0.05);
}

TEST(PanoramaPointTransfer, TheNoDirectionMarkIsTestedBeforeTheRotation) {
  // A rotation whose transpose turns (2, 2, 2) into a vector with x ≤ 1.
  const Matrix3 rotation = AxisAngleRotation(Vector3(0, 0, 1), float(M_PI));
  PointModel model;
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, A, "corner", 1, 1, &p, nullptr, false, false, false);
  // The half turn makes (2, 2, 2) into (-2, -2, 2), so a test for x above 1 made after the
  // rotation would miss the mark and place the corner.
  EXPECT_EQ(TransferPointsToPanorama(model, BallToLatLong(rotation)), 0);
  EXPECT_EQ(p->EntryIndexOf(B), -1);
}

}  // namespace
