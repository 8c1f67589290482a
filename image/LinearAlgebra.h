#pragma once
// Dense linear algebra on Array2D<double> (an m × n matrix has rows = m and
// cols = n; a vector is one column) and the projective map between two pictures
// of one flat surface. Results go to an array distinct from every input; a
// function that fails leaves its result as it was unless said otherwise.
#include "image/Array2D.h"
#include "image/Vector.h"

// c = a × b. 0 when a's columns differ from b's rows or an input is empty; c is
// reshaped only when its shape differs.
int MatrixMultiply(const Array2D<double>& a, const Array2D<double>& b, Array2D<double>& c);

// m becomes its transpose; nothing when m is empty or no new block can be had.
void MatrixTranspose(Array2D<double>& m);

// Solves a × x = b by LU decomposition with partial pivoting; x becomes a's rows
// × b's columns. 0 when a is not square, the row counts differ, memory runs out
// or a is singular (a zero pivot, or a solution that is not finite). The pivoting
// exchanges b's rows in place; a is not changed.
int LUSolve(const Array2D<double>& a, Array2D<double>& b, Array2D<double>& x);

// result = a⁻¹ (LUSolve against the identity); LUSolve's answer.
int MatrixInvert(const Array2D<double>& a, Array2D<double>& result);

// Fits the 3 × 3 projective map with its last element 1 that takes from[i] to
// to[i]: exactly for four pairs, by least squares for more. 1 on success and h
// holds the map; 0 for fewer than four pairs or a degenerate configuration (h is
// left as it was).
int FitHomography(Array2D<double>& h, const Vector2d* from, const Vector2d* to, int n);

// out = the image of (x, y) under the 3 × 3 map h (out unchanged when h is not
// 3 × 3). A point sent to infinity gives infinite or not-a-number coordinates.
Vector2d& ApplyHomography(Vector2d& out, const Array2D<double>& h, double x, double y);
