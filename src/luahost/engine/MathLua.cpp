// Vector2, Vector3 and Color: value classes, copied into their userdata.

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Gives scripts 2D and 3D vectors and colours with constructors, fields, vector arithmetic and
// readable text. The small free functions adapt the engine's operators and defaults to plain
// signatures, which BindMath passes to ClassBinder as template arguments; none of them keeps
// state. The three text functions share Text, which joins numbers in brackets.
std::string Text(std::initializer_list<float> values) {
    std::string text = "(";
    // Holds one number at a time, not the whole text. The longest finite float under %g, such as
    // -1.17549e-38, takes 12 characters, and the separator and closing null bring that to 15.
    char buffer[32];
    for (float v : values) {
        // Only the opening bracket is there before the first number, so size 1 means no comma yet:
        // 1 and 2.5 give "(1, 2.5)". %g keeps six significant digits, so 1234567 reads as
        // 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%s%g", text.size() > 1 ? ", " : "", v);
        text += buffer;
    }
    return text + ")";
}

// Each coordinate defaults on its own: New(3) gives (3, 0).
Vector2 NewVector2(std::optional<float> x, std::optional<float> y) {
    return {x.value_or(0), y.value_or(0)};
}
Vector2 AddVector2(const Vector2& a, const Vector2& b) {
    return a + b;
}
Vector2 SubVector2(const Vector2& a, const Vector2& b) {
    return a - b;
}
Vector2 ScaleVector2(const Vector2& a, float s) {
    return a * s;
}
std::string Vector2Text(const Vector2& v) {
    return Text({v.x, v.y});
}
float Vector2Magnitude(const Vector2& v) {
    return v.Magnitude();
}

Vector3 NewVector3(std::optional<float> x, std::optional<float> y, std::optional<float> z) {
    return {x.value_or(0), y.value_or(0), z.value_or(0)};
}
Vector3 AddVector3(const Vector3& a, const Vector3& b) {
    return a + b;
}
Vector3 SubVector3(const Vector3& a, const Vector3& b) {
    return a - b;
}
Vector3 ScaleVector3(const Vector3& a, float s) {
    return a * s;
}
// The length of the difference, so swapping the points changes nothing: (1, 2, 3) and (1, 5, 7)
// differ by (0, -3, -4), which is 5 long.
float Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude();
}
std::string Vector3Text(const Vector3& v) {
    return Text({v.x, v.y, v.z});
}
float Vector3Magnitude(const Vector3& v) {
    return v.Magnitude();
}
Vector3 Zero() {
    return {};
}
Vector3 One() {
    return Vector3::One();
}

// Alpha defaults to 1, not 0 as vector coordinates do, so a colour given as r, g, b is opaque. No
// value is clamped here.
Color NewColor(float r, float g, float b, std::optional<float> a) {
    return {r, g, b, a.value_or(1)};
}
std::string ColorText(const Color& c) {
    return "RGBA" + Text({c.r, c.g, c.b, c.a});
}
// Rests on Color's own default values; changing those would change the white that scripts see.
Color White() {
    return {};
}
Color Clear() {
    // All four are spelled out because an empty list here would give the same colour as White.
    return {0, 0, 0, 0};
}

}  // namespace

// A Doc call describes the class or entry just before it, so a new entry belongs after the
// previous one's Doc.
void BindMath(lua_State* L) {
    ClassBinder<Vector2>(L, "Vector2")
        .Doc("A 2D vector or point (a copy, not a reference).")
        .Static<&NewVector2>("New")
        .Doc("A vector from x and y (0 when left out).")
        .Field<&Vector2::x>("x")
        .Doc("The x coordinate.")
        .Field<&Vector2::y>("y")
        .Doc("The y coordinate.")
        .Property<&Vector2Magnitude>("magnitude")
        .Doc("Its length.")
        .Meta<&AddVector2>("__add")
        .Meta<&SubVector2>("__sub")
        .Meta<&ScaleVector2>("__mul")
        .Meta<&Vector2Text>("__tostring");

    ClassBinder<Vector3>(L, "Vector3")
        .Doc("A 3D vector or point (a copy, not a reference).")
        .Static<&NewVector3>("New")
        .Doc("A vector from x, y and z (0 when left out).")
        .Static<&Distance>("Distance")
        .Doc("The distance between two points.")
        .StaticField<&Zero>("zero")
        .Doc("(0, 0, 0).")
        .StaticField<&One>("one")
        .Doc("(1, 1, 1).")
        .Field<&Vector3::x>("x")
        .Doc("The x coordinate.")
        .Field<&Vector3::y>("y")
        .Doc("The y coordinate.")
        .Field<&Vector3::z>("z")
        .Doc("The z coordinate.")
        .Property<&Vector3Magnitude>("magnitude")
        .Doc("Its length.")
        .Meta<&AddVector3>("__add")
        .Meta<&SubVector3>("__sub")
        .Meta<&ScaleVector3>("__mul")
        .Meta<&Vector3Text>("__tostring");

    ClassBinder<Color>(L, "Color")
        .Doc("A colour with red, green, blue and alpha from 0 to 1.")
        .Static<&NewColor>("New")
        .Doc("A colour from r, g, b and a (1 when left out).")
        .StaticField<&White>("white")
        .Doc("Opaque white.")
        .StaticField<&Clear>("clear")
        .Doc("Transparent black.")
        .Field<&Color::r>("r")
        .Doc("Red, 0 to 1.")
        .Field<&Color::g>("g")
        .Doc("Green, 0 to 1.")
        .Field<&Color::b>("b")
        .Doc("Blue, 0 to 1.")
        .Field<&Color::a>("a")
        .Doc("Alpha (opacity), 0 to 1.")
        .Meta<&ColorText>("__tostring");
}

}  // namespace luahost
