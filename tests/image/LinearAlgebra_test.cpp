/*
 * Checks the matrix and homography routines against small systems whose answers can be worked out
 * by hand, plus a random one and a perspective map with known elements. Set loads a matrix from
 * literals, the routine under test runs, and ExpectMatrix compares shape and elements. Failure
 * cases pass in an output holding 42, or an empty one, and require it back unchanged, so a routine
 * may not touch its output before it knows it can succeed. Through computes the expected image of
 * a point independently of ApplyHomography.
 */
#include "image/LinearAlgebra.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Matrix = Array2D<double>;

// Fills a rows × cols matrix from its elements in row order.
void Set(Matrix& m, int rows, int cols, std::initializer_list<double> values) {
  // Resize takes columns first, while Set and m(i, j) take rows first. The list must hold at least
  // rows × cols values, because the iterator is not checked against its end.
  m.Resize(cols, rows);
  auto it = values.begin();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m(i, j) = *it++;
}

// Compares the shape before any element, so a wrong size ends the helper instead of indexing
// outside the matrix. ASSERT in a helper returns from the helper alone: the calling test goes on,
// with the failure recorded.
void ExpectMatrix(const Matrix& m, int rows, int cols, std::initializer_list<double> values,
                  double tolerance = 1e-12) {
  ASSERT_EQ(m.rows, rows);
  ASSERT_EQ(m.cols, cols);
  auto it = values.begin();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) EXPECT_NEAR(m(i, j), *it++, tolerance) << i << "," << j;
}

TEST(Array2DTest, ShapeAndLifetime) {
  Matrix m(3, 2);  // 3 columns, 2 rows
  EXPECT_EQ(m.cols, 3);
  EXPECT_EQ(m.rows, 2);
  // Three doubles of 8 bytes each, with no padding at the end of the row.
  EXPECT_EQ(m.rowBytes, 24);
  m.Fill(1.5);
  m(1, 2) = 7;
  const uintptr_t block = reinterpret_cast<uintptr_t>(m.data);
  m.Resize(3, 2, 24);  // same shape: contents kept
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.data), block);
  EXPECT_EQ(m(1, 2), 7);
  EXPECT_EQ(m(0, 0), 1.5);

  Matrix copy(m);
  // The copy owns a block of its own, so freeing m further down cannot affect it.
  EXPECT_NE(copy.data, m.data);
  EXPECT_EQ(copy(1, 2), 7);

  for (auto shape : {std::pair<int, int>{0, 4}, {4, 0}, {-1, 3}}) {
    Matrix empty(shape.first, shape.second);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.cols + empty.rows + empty.rowBytes, 0);
  }
  Matrix empty;
  // Freeing a matrix that never held anything, and copying it, must both work.
  empty.Free();
  Matrix emptyCopy(empty);
  EXPECT_TRUE(emptyCopy.IsEmpty());
  m.Free();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.cols + m.rows + m.rowBytes, 0);
}

TEST(LinearAlgebraTest, MultiplyChecksShapes) {
  Matrix a, b, c;
  Set(a, 2, 3, {1, 2, 3, 4, 5, 6});
  // The identity with a fourth column 1, 2, 3 appended. The product therefore repeats a and adds
  // one column: 1·1 + 2·2 + 3·3 = 14 and 4·1 + 5·2 + 6·3 = 32.
  Set(b, 3, 4, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
  ASSERT_EQ(MatrixMultiply(a, b, c), 1);
  ExpectMatrix(c, 2, 4, {1, 2, 3, 14, 4, 5, 6, 32});

  Matrix wrong, marker;
  Set(wrong, 2, 3, {1, 1, 1, 1, 1, 1});
  Set(marker, 1, 1, {42});
  // Both operands are 2 × 3, so the 3 columns of a do not meet the 2 rows of the other.
  EXPECT_EQ(MatrixMultiply(a, wrong, marker), 0);
  ExpectMatrix(marker, 1, 1, {42});
  EXPECT_EQ(MatrixMultiply(a, Matrix(), marker), 0);
}

TEST(LinearAlgebraTest, Transpose) {
  Matrix m;
  Set(m, 2, 3, {1, 2, 3, 4, 5, 6});
  MatrixTranspose(m);
  ExpectMatrix(m, 3, 2, {1, 4, 2, 5, 3, 6});
  Matrix empty;
  MatrixTranspose(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(LinearAlgebraTest, InverseWithPivoting) {
  struct Case {
    int n;
    std::initializer_list<double> a, inverse;
  } cases[] = {
      {2, {0, 1, 1, 0}, {0, 1, 1, 0}},  // a zero first pivot: rows are exchanged
      {2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}},
      {3, {0, 2, 1, 1, 1, 0, 3, 0, 1}, {-0.2, 0.4, 0.2, 0.2, 0.6, -0.2, 0.6, -1.2, 0.4}},
  };
  for (const Case& c : cases) {
    Matrix a, inverse;
    Set(a, c.n, c.n, c.a);
    const Matrix before(a);
    ASSERT_EQ(MatrixInvert(a, inverse), 1);
    ExpectMatrix(inverse, c.n, c.n, c.inverse);
    for (int i = 0; i < c.n * c.n; ++i) EXPECT_EQ(a.data[i], before.data[i]);  // a untouched
  }

  // A random 6 × 6 system: a × a⁻¹ is the identity.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-3, 3);
  Matrix a(6, 6), inverse, product;
  for (int i = 0; i < 36; ++i) a.data[i] = value(rng);
  ASSERT_EQ(MatrixInvert(a, inverse), 1);
  // The product is checked rather than the inverse, since the random system has no expected
  // inverse written down.
  ASSERT_EQ(MatrixMultiply(a, inverse, product), 1);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-12);
}

TEST(LinearAlgebraTest, SingularAndMisshapenSystemsFail) {
  Matrix marker;
  // One marker serves every failing call in this test, and it is compared after each of them, so
  // the first call that writes to its output is the one reported.
  Set(marker, 1, 1, {42});
  struct Case {
    const char* name;
    int rows, cols;
    std::initializer_list<double> a;
  } cases[] = {
      {"dependent rows", 2, 2, {1, 2, 2, 4}},
      {"zero column", 3, 3, {1, 0, 2, 3, 0, 1, 4, 0, 5}},
      {"all zero", 2, 2, {0, 0, 0, 0}},
      {"not square", 2, 3, {1, 2, 3, 4, 5, 6}},
      {"not finite", 2, 2, {1, 2, NAN, 4}},
  };
  for (const Case& c : cases) {
    Matrix a;
    Set(a, c.rows, c.cols, c.a);
    EXPECT_EQ(MatrixInvert(a, marker), 0) << c.name;
    ExpectMatrix(marker, 1, 1, {42});
  }

  Matrix a, b;
  Set(a, 2, 2, {1, 0, 0, 1});
  // Three right-hand rows against a 2 × 2 system: the row counts must agree even though a itself
  // is regular.
  Set(b, 3, 1, {1, 2, 3});
  EXPECT_EQ(LUSolve(a, b, marker), 0);
  ExpectMatrix(marker, 1, 1, {42});
  // A wide system whose left square part is regular: still no square matrix to solve with.
  Matrix wide, rhs;
  Set(wide, 2, 3, {2, 0, 1, 0, 4, 1});
  Set(rhs, 2, 1, {1, 2});
  EXPECT_EQ(LUSolve(wide, rhs, marker), 0);
  ExpectMatrix(marker, 1, 1, {42});
}

TEST(LinearAlgebraTest, SolveExchangesTheRightHandSide) {
  Matrix a, b, x;
  // The equations are 2·x1 = 6 and 4·x0 = 8, so x is (2, 3). The zero in the first pivot position
  // forces a row exchange, which LUSolve also carries out in the caller's b: it goes in as 6, 8
  // and comes back as 8, 6. A caller that needs b afterwards must keep a copy.
  Set(a, 2, 2, {0, 2, 4, 0});
  Set(b, 2, 1, {6, 8});
  ASSERT_EQ(LUSolve(a, b, x), 1);
  ExpectMatrix(x, 2, 1, {2, 3});
  ExpectMatrix(b, 2, 1, {8, 6});
}

// A perspective map with every element in play.
const double kMap[9] = {1.2, 0.1, 30, -0.2, 0.9, 12, 0.0005, -0.0003, 1};

// Applies a row-major 3 × 3 map to a point and divides by the third coordinate, which must not be
// zero. With kMap, (10, 20) gives w = 0.005 - 0.006 + 1 = 0.999, so u = (12 + 2 + 30) / 0.999,
// about 44.04.
Vector2d Through(const double* h, Vector2d p) {
  const double w = h[6] * p.u + h[7] * p.v + h[8];
  return {(h[0] * p.u + h[1] * p.v + h[2]) / w, (h[3] * p.u + h[4] * p.v + h[5]) / w};
}

TEST(HomographyTest, SquareOntoItselfAndScaled) {
  const Vector2d square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Vector2d doubled[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  Matrix h;
  ASSERT_EQ(FitHomography(h, square, square, 4), 1);
  // A homography is fixed only up to a scale factor. Comparing elements directly works because the
  // fit returns its last element as 1, as kMap also has.
  ExpectMatrix(h, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  Matrix s;
  ASSERT_EQ(FitHomography(s, square, doubled, 4), 1);
  ExpectMatrix(s, 3, 3, {2, 0, 0, 0, 2, 0, 0, 0, 1});
  Vector2d out;
  ApplyHomography(out, s, 0.5, 0.5);
  EXPECT_NEAR(out.u, 1, 1e-12);
  EXPECT_NEAR(out.v, 1, 1e-12);
}

TEST(HomographyTest, RecoversAPerspectiveMapFromFourAndFivePairs) {
  // Each pair gives two equations for eight unknowns, so the first four points are just enough.
  // The fifth adds equations that agree with the rest, and the same map must come out.
  const Vector2d from[5] = {{10, 20}, {620, 35}, {600, 470}, {25, 440}, {300, 250}};
  Vector2d to[5];
  for (int i = 0; i < 5; ++i) to[i] = Through(kMap, from[i]);
  // Two rows of a grid: every three in a row lie on one line, yet the six fix the map.
  const Vector2d rows[6] = {{0, 0}, {100, 0}, {200, 0}, {0, 100}, {100, 100}, {200, 100}};
  Vector2d rowsTo[6];
  for (int i = 0; i < 6; ++i) rowsTo[i] = Through(kMap, rows[i]);
  struct Case {
    const Vector2d *from, *to;
    int n;
  } cases[] = {{from, to, 4}, {from, to, 5}, {rows, rowsTo, 6}};
  for (const Case& c : cases) {
    const int n = c.n;
    Matrix h;
    ASSERT_EQ(FitHomography(h, c.from, c.to, n), 1) << n;
    ASSERT_EQ(h.rows, 3);
    ASSERT_EQ(h.cols, 3);
    // The tolerance grows with the element and has a small floor: about 3e-6 for the 30, but only
    // about 1.5e-10 for the 0.0005, whose error is multiplied by coordinates in the hundreds.
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(h.data[k], kMap[k], 1e-7 * (std::fabs(kMap[k]) + 1e-3));
    // A point that took no part in the fit lands where the map sends it.
    Vector2d out;
    const Vector2d expected = Through(kMap, {123, 321});
    ApplyHomography(out, h, 123, 321);
    EXPECT_NEAR(out.u, expected.u, 1e-6);
    EXPECT_NEAR(out.v, expected.v, 1e-6);
  }
}

TEST(HomographyTest, DegenerateFitsFail) {
  const Vector2d square[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
  // Corners on one line, though not at integers, so rounding leaves the
  // elimination a tiny nonzero pivot instead of an exact zero.
  Vector2d slanted[4];
  // The factor i·i spaces the points unevenly along a slope of 0.7: (0.1, 0.3), (0.47, 0.559),
  // (1.58, 1.336), (3.43, 2.631).
  for (int i = 0; i < 4; ++i) slanted[i] = {0.1 + 0.37 * i * i, 0.3 + 0.37 * 0.7 * i * i};
  Vector2d threeInLine[4] = {{13.1, 7.3}, {313.1, 107.3}, {163.1, 57.3}, {20, 400}};
  const Vector2d repeated[4] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}};
  const Vector2d inLine[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 7}};
  // All but one on a line leaves the map one degree of freedom: the normal
  // equations are singular, though rounding keeps every pivot nonzero.
  const Vector2d allButOne[6] = {{10, 20},   {110, 45},  {210, 70},
                                 {410, 120}, {300, 400}, {510, 145}};
  // Two entries lie off the line but they are the same point, so the repeated pair adds no new
  // constraint. Counting entries off the line would wrongly accept this set.
  const Vector2d offPointTwice[6] = {{10, 20},  {110, 45},  {300, 400},
                                     {210, 70}, {300, 400}, {410, 120}};
  const Vector2d spread[5] = {{10, 20}, {620, 35}, {600, 470}, {25, 440}, {300, 250}};
  Vector2d allButOneTo[6], offPointTwiceTo[6];
  for (int i = 0; i < 6; ++i) {
    // The targets come from a true perspective map, so the pairs are consistent and only the
    // layout of the source points can make the fit fail.
    allButOneTo[i] = Through(kMap, allButOne[i]);
    offPointTwiceTo[i] = Through(kMap, offPointTwice[i]);
  }
  struct Case {
    const char* name;
    const Vector2d* from;
    const Vector2d* to;
    int n;
  } cases[] = {
      {"collinear corners", slanted, square, 4},
      {"collinear targets", square, slanted, 4},
      {"three corners in line", threeInLine, square, 4},
      {"repeated corner", repeated, square, 4},
      {"five points in line", inLine, square, 5},
      {"four of five in line", allButOne, allButOneTo, 5},
      {"five of six in line", allButOne, allButOneTo, 6},
      {"the one point off the line given twice", offPointTwice, offPointTwiceTo, 6},
      {"targets all but one in line", spread, allButOne, 5},
      {"three pairs", square, square, 3},
      {"no pairs", square, square, 0},
  };
  for (const Case& c : cases) {
    Matrix h;
    EXPECT_EQ(FitHomography(h, c.from, c.to, c.n), 0) << c.name;
    EXPECT_TRUE(h.IsEmpty()) << c.name;
  }
}

}  // namespace
