// Stands in for the matrix helpers of the 3D utility library. Row vectors: a
// point p is transformed as p x M, so A x B applies A first. The look-at and
// perspective matrices use the classic left- and right-handed formulas exactly,
// in single precision, since the engine's world-quad effects are tuned to them.
#pragma once
#include "host/sys/types.h"

namespace host::gpu {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct Matrix {
    float m[4][4] = {};
};

// Each returns `out` so calls can be nested; `out` may alias an input.
Matrix* MatrixIdentity(Matrix* out);
Matrix* MatrixMultiply(Matrix* out, const Matrix& a, const Matrix& b);
Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
// Angles in radians.
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixRotationY(Matrix* out, float angle);
Matrix* MatrixRotationZ(Matrix* out, float angle);
Matrix* MatrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up);
Matrix* MatrixLookAtRH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up);
// fovY in radians; aspect = width / height.
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
Matrix* MatrixPerspectiveFovRH(Matrix* out, float fovY, float aspect, float zNear, float zFar);

// (x, y, z, 1) x M.
Vector4 TransformPoint(const Vector3& p, const Matrix& m);

}  // namespace host::gpu
