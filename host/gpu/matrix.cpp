/*
 * Builds 4x4 transforms and applies them to points, without any state of its own. Translation sits
 * in the fourth row, as row vectors need. Both look-at functions derive three axes and hand them
 * to one shared routine; the perspective functions put depth into w and leave the division to
 * whoever uses the transformed point.
 */
#include "host/gpu/matrix.h"

#include <cmath>

namespace host::gpu {
namespace {

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The order of the operands matters: x cross y gives z, and swapping them flips the sign, which
// would mirror the camera axes built from it.
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Normalize(const Vector3& v) {
    float len = std::sqrt(Dot(v, v));
    if (len == 0.0f) return v;  // a degenerate camera stays degenerate instead of becoming NaN
    return {v.x / len, v.y / len, v.z / len};
}

// The view matrix from three orthonormal axes and the eye: both handedness
// variants share it and differ only in the direction of z.
Matrix* ViewFromAxes(Matrix* out, const Vector3& xa, const Vector3& ya, const Vector3& za, const Vector3& eye) {
    Matrix r;
    r.m[0][0] = xa.x;
    r.m[0][1] = ya.x;
    r.m[0][2] = za.x;
    r.m[0][3] = 0.0f;
    r.m[1][0] = xa.y;
    r.m[1][1] = ya.y;
    r.m[1][2] = za.y;
    r.m[1][3] = 0.0f;
    r.m[2][0] = xa.z;
    r.m[2][1] = ya.z;
    r.m[2][2] = za.z;
    r.m[2][3] = 0.0f;
    // The last row moves the eye to the origin. With the eye at (0, 0, -5) looking at the origin,
    // the left-handed z axis is (0, 0, 1) and this entry is 5, so the origin lands at depth 5. The
    // right-handed axis points the other way and gives -5.
    r.m[3][0] = -Dot(xa, eye);
    r.m[3][1] = -Dot(ya, eye);
    r.m[3][2] = -Dot(za, eye);
    r.m[3][3] = 1.0f;
    *out = r;
    return out;
}

}  // namespace

Matrix* MatrixIdentity(Matrix* out) {
    *out = Matrix{};
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
    return out;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix& a, const Matrix& b) {
    // Built in a local, since out may be a or b and their cells are still being read.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
    return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz) {
    *out = Matrix{};
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    // Keeps w at 1, so a scaled point needs no division.
    out->m[3][3] = 1.0f;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

// A positive angle turns the y axis towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Matrix* MatrixRotationX(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

// The signs sit opposite to those of the X and Z rotations, because a positive angle turns z
// towards x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
Matrix* MatrixRotationY(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

Matrix* MatrixRotationZ(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

Matrix* MatrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
    Vector3 za = Normalize(Sub(at, eye));
    // If up is parallel to the viewing direction the cross product is zero, Normalize passes it
    // through, and the x and y axes are both zero: every point collapses onto the view axis.
    Vector3 xa = Normalize(Cross(up, za));
    // Two perpendicular unit vectors already give a unit vector, so no normalising is needed.
    Vector3 ya = Cross(za, xa);
    return ViewFromAxes(out, xa, ya, za, eye);
}

Matrix* MatrixLookAtRH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
    Vector3 za = Normalize(Sub(eye, at));
    Vector3 xa = Normalize(Cross(up, za));
    Vector3 ya = Cross(za, xa);
    return ViewFromAxes(out, xa, ya, za, eye);
}

Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    // A field of view of 90 degrees gives a scale of 1; with an aspect of 2 the x scale is then
    // 0.5.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    *out = Matrix{};
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // Maps zNear to depth 0 and zFar to 1 after the division by w. For 1 and 101 the two entries
    // are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. Equal planes would
    // divide by zero.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

Matrix* MatrixPerspectiveFovRH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    *out = Matrix{};
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    out->m[2][2] = zFar / (zNear - zFar);
    // Visible points have negative z here, so w takes -z to stay positive in front of the camera.
    out->m[2][3] = -1.0f;
    out->m[3][2] = zNear * zFar / (zNear - zFar);
    return out;
}

// The result is not divided by w.
Vector4 TransformPoint(const Vector3& p, const Matrix& m) {
    Vector4 r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return r;
}

}  // namespace host::gpu
