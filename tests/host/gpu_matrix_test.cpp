/*
 * Checks the matrix builders, the multiply and the point transform against values that can be
 * worked out by hand. A table pairs each builder call with its sixteen expected elements, and one
 * parameterised test runs over the table. The remaining tests push points through the results,
 * which pins down what a table of numbers shows less plainly: multiplication order, aliasing of
 * operands, the direction of rotation and the depth range. Points are row vectors throughout, so
 * translation sits in the last row.
 */
#include "host/gpu/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::gpu;

namespace {

constexpr float kPi = 3.14159265358979f;

// The expected values are in row order, so element 7 is row 1, column 3. The builder is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct MatrixCase {
    const char* name;
    Matrix (*make)();
    float expected[16];
};

// Adapts a builder that takes nothing but the output pointer, so it fits the table without a
// lambda of its own.
Matrix Make(Matrix* (*f)(Matrix*)) {
    Matrix m;
    f(&m);
    return m;
}

// Expected values worked out by hand from the classic definitions.
const MatrixCase kCases[] = {
    {"identity", [] { return Make(MatrixIdentity); }, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"scaling",
     [] {
         // Returning by value copies the matrix out before the local one goes away.
         Matrix m;
         return *MatrixScaling(&m, 2, 3, 0.001f);
     },
     {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.001f, 0, 0, 0, 0, 1}},
    {"translation",
     [] {
         Matrix m;
         return *MatrixTranslation(&m, 5, -6, 7);
     },
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -6, 7, 1}},
    {"rotation x 30",
     [] {
         Matrix m;
         return *MatrixRotationX(&m, kPi / 6);
     },
     {1, 0, 0, 0, 0, 0.8660254f, 0.5f, 0, 0, -0.5f, 0.8660254f, 0, 0, 0, 0, 1}},
    {"rotation y 30",
     [] {
         Matrix m;
         return *MatrixRotationY(&m, kPi / 6);
     },
     {0.8660254f, 0, -0.5f, 0, 0, 1, 0, 0, 0.5f, 0, 0.8660254f, 0, 0, 0, 0, 1}},
    {"rotation z 30",
     [] {
         Matrix m;
         return *MatrixRotationZ(&m, kPi / 6);
     },
     {0.8660254f, 0.5f, 0, 0, -0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    // The engine's default camera for an 800-pixel screen: eye on +z looking at the origin.
    {"look at lh",
     [] {
         // The z axis is (0, 0, -1), so x = up x z = (-1, 0, 0), and the last row holds -(z . eye)
         // = 0.7241.
         Matrix m;
         return *MatrixLookAtLH(&m, {0, 0, 0.7241f}, {0, 0, 0}, {0, 1, 0});
     },
     {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0.7241f, 1}},
    {"look at rh",
     [] {
         Matrix m;
         return *MatrixLookAtRH(&m, {0, 0, 0.7241f}, {0, 0, 0}, {0, 1, 0});
     },
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.7241f, 1}},
    // An eye off the axis: every row of the result is used.
    {"look at lh off axis",
     [] {
         // The eye is 5 units from the origin, hence the 5 in the last row.
         Matrix m;
         return *MatrixLookAtLH(&m, {3, 0, 4}, {0, 0, 0}, {0, 1, 0});
     },
     // z = (-0.6, 0, -0.8); x = up x z = (-0.8, 0, 0.6); y = z x x = (0, 1, 0)
     {-0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, -0.8f, 0, 0, 0, 5, 1}},
    {"perspective lh",
     [] {
         // cot(45 degrees) = 1, divided by aspect 2 gives 0.5; depth scale is 11 / (11 - 1) = 1.1
         // and offset -1 x 1.1.
         Matrix m;
         return *MatrixPerspectiveFovLH(&m, kPi / 2, 2.0f, 1.0f, 11.0f);
     },
     {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}},
    {"perspective rh",
     [] {
         Matrix m;
         return *MatrixPerspectiveFovRH(&m, kPi / 2, 2.0f, 1.0f, 11.0f);
     },
     {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.1f, -1, 0, 0, -1.1f, 0}},
    // The engine's projection: 45 degrees, 4:3, near 0.1, far 1000.
    {"perspective lh engine",
     [] {
         Matrix m;
         return *MatrixPerspectiveFovLH(&m, 45.0f * 0.017453292f, 800.0f / 600.0f, 0.1f, 1000.0f);
     },
     {1.8106601f, 0, 0, 0, 0, 2.4142136f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0}},
};

class GpuMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

// The tolerance is absolute near zero and grows with the value: an expected 5 allows 1.2e-5.
TEST_P(GpuMatrixTest, MatchesTheClassicFormula) {
    const MatrixCase& c = GetParam();
    Matrix m = c.make();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(c.expected[i], m.m[i / 4][i % 4], 2e-6f * (1.0f + std::fabs(c.expected[i])))
            << c.name << " element " << i / 4 << "," << i % 4;
}

INSTANTIATE_TEST_SUITE_P(Formulas, GpuMatrixTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             // Test names may not contain spaces, so "rotation x 30" becomes
                             // "rotation_x_30". Case names must stay distinct after this
                             // replacement.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(GpuMatrix, MultiplyAppliesTheLeftMatrixFirstAndMayAlias) {
    // Row vectors: p x (S x T) scales, then translates.
    Matrix s, t, m;
    MatrixScaling(&s, 2, 2, 2);
    MatrixTranslation(&t, 10, 20, 30);
    MatrixMultiply(&m, s, t);
    // 1 x 2 + 10 = 12; the opposite order would give (1 + 10) x 2 = 22.
    Vector4 p = TransformPoint({1, 2, 3}, m);
    EXPECT_FLOAT_EQ(12, p.x);
    EXPECT_FLOAT_EQ(24, p.y);
    EXPECT_FLOAT_EQ(36, p.z);
    EXPECT_FLOAT_EQ(1, p.w);

    MatrixMultiply(&s, s, t);  // out aliases the left operand
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i / 4][i % 4], s.m[i / 4][i % 4]);
    // The previous check overwrote s, so it is rebuilt; t still holds the plain translation.
    MatrixScaling(&s, 2, 2, 2);
    MatrixMultiply(&t, s, t);  // and the right one
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i / 4][i % 4], t.m[i / 4][i % 4]);
}

TEST(GpuMatrix, RotationsTurnTheAxesTheClassicWay) {
    Matrix r;
    // Positive quarter turns take x to y, y to z and z to x.
    Vector4 p = TransformPoint({1, 0, 0}, *MatrixRotationZ(&r, kPi / 2));
    EXPECT_NEAR(0, p.x, 1e-6);
    EXPECT_NEAR(1, p.y, 1e-6);
    p = TransformPoint({0, 1, 0}, *MatrixRotationX(&r, kPi / 2));
    EXPECT_NEAR(0, p.y, 1e-6);
    EXPECT_NEAR(1, p.z, 1e-6);
    p = TransformPoint({0, 0, 1}, *MatrixRotationY(&r, kPi / 2));
    EXPECT_NEAR(1, p.x, 1e-6);
    EXPECT_NEAR(0, p.z, 1e-6);
}

TEST(GpuMatrix, PerspectiveMapsNearAndFarToZeroAndOne) {
    for (bool lh : {true, false}) {
        Matrix m;
        if (lh)
            MatrixPerspectiveFovLH(&m, 0.9f, 1.5f, 0.5f, 50.0f);
        else
            MatrixPerspectiveFovRH(&m, 0.9f, 1.5f, 0.5f, 50.0f);
        // Left-handed views look along +z and right-handed along -z, so the sign keeps both points
        // in front of the camera.
        float sign = lh ? 1.0f : -1.0f;
        Vector4 n = TransformPoint({0, 0, sign * 0.5f}, m);
        Vector4 f = TransformPoint({0, 0, sign * 50.0f}, m);
        EXPECT_NEAR(0.0f, n.z / n.w, 1e-6) << lh;
        EXPECT_NEAR(1.0f, f.z / f.w, 1e-5) << lh;
        // Points in front must get a positive w in both conventions, otherwise the division would
        // still give a plausible depth.
        EXPECT_GT(n.w, 0) << lh;
    }
}

}  // namespace
