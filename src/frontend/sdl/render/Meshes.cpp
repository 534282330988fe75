#include "frontend/sdl/render/Meshes.h"

#include <cmath>
#include <glm/glm.hpp>
#include <utility>

namespace zelk::window {

namespace {

void triangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (const glm::vec3& p : {a, b, c}) {
        out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
    }
}

// A triangle with a normal at each corner (the smooth sides of the coin).
void triangleWithNormals(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 na, glm::vec3 b,
                         glm::vec3 nb, glm::vec3 c, glm::vec3 nc) {
    out.push_back({{a.x, a.y, a.z}, {na.x, na.y, na.z}});
    out.push_back({{b.x, b.y, b.z}, {nb.x, nb.y, nb.z}});
    out.push_back({{c.x, c.y, c.z}, {nc.x, nc.y, nc.z}});
}

void quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    triangle(out, a, b, c);
    triangle(out, a, c, d);
}

void cube(std::vector<MeshVertex>& out) {
    const float h = 0.5f;
    const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    quad(out, p[0], p[3], p[2], p[1]); // -Z
    quad(out, p[5], p[6], p[7], p[4]); // +Z
    quad(out, p[4], p[7], p[3], p[0]); // -X
    quad(out, p[1], p[2], p[6], p[5]); // +X
    quad(out, p[3], p[7], p[6], p[2]); // +Y
    quad(out, p[4], p[0], p[1], p[5]); // -Y
}

void coin(std::vector<MeshVertex>& out) {
    constexpr int sides = 20;
    const float r = 0.5f, t = 0.5f; // thickness follows the renderer's z size
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
        const glm::vec3 e0{r * std::cos(a0), r * std::sin(a0), 0};
        const glm::vec3 e1{r * std::cos(a1), r * std::sin(a1), 0};
        const glm::vec3 front{0, 0, -t}, back{0, 0, t};
        triangle(out, front, e1 + front, e0 + front);
        triangle(out, back, e0 + back, e1 + back);
        const glm::vec3 n0 = glm::normalize(e0), n1 = glm::normalize(e1);
        triangleWithNormals(out, e0 + front, n0, e1 + back, n1, e0 + back, n0);
        triangleWithNormals(out, e0 + front, n0, e1 + front, n1, e1 + back, n1);
    }
}

void spike(std::vector<MeshVertex>& out) {
    const float h = 0.5f;
    const glm::vec3 apex{0, h, 0};
    const glm::vec3 b[4] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    for (int i = 0; i < 4; ++i) {
        triangle(out, b[i], apex, b[(i + 1) % 4]);
    }
    quad(out, b[3], b[0], b[1], b[2]);
}

void diamond(std::vector<MeshVertex>& out) {
    const float h = 0.5f;
    const glm::vec3 top{0, h, 0}, bottom{0, -h, 0};
    const glm::vec3 ring[4] = {{h, 0, 0}, {0, 0, h}, {-h, 0, 0}, {0, 0, -h}};
    for (int i = 0; i < 4; ++i) {
        triangle(out, ring[i], top, ring[(i + 1) % 4]);
        triangle(out, ring[(i + 1) % 4], bottom, ring[i]);
    }
}

// A triangle wound so that its face points along `outward` (counter-clockwise seen from there).
void facing(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c,
            glm::vec3 outward) {
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0) {
        std::swap(b, c);
    }
    triangle(out, a, b, c);
}

// A flat shape in the XZ plane made a unit thick in Y: `fill` is its triangles (x, z pairs, three
// points each), `outline` its boundary in order (either way round).
void prism(std::vector<MeshVertex>& out, const std::vector<glm::vec2>& fill,
           const std::vector<glm::vec2>& outline) {
    const float h = 0.5f;
    for (std::size_t i = 0; i + 2 < fill.size(); i += 3) {
        const glm::vec2 a = fill[i], b = fill[i + 1], c = fill[i + 2];
        facing(out, {a.x, h, a.y}, {b.x, h, b.y}, {c.x, h, c.y}, {0, 1, 0});
        facing(out, {a.x, -h, a.y}, {b.x, -h, b.y}, {c.x, -h, c.y}, {0, -1, 0});
    }
    float area = 0; // twice the signed area in (x, z): its sign says which way the outline runs
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        area += p.x * q.y - q.x * p.y;
    }
    const float side = area > 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const glm::vec3 outward{(q.y - p.y) * side, 0, -(q.x - p.x) * side};
        const glm::vec3 a{p.x, -h, p.y}, b{q.x, -h, q.y}, c{q.x, h, q.y}, d{p.x, h, p.y};
        facing(out, a, b, c, outward);
        facing(out, a, c, d, outward);
    }
}

void arrow(std::vector<MeshVertex>& out) {
    // A shaft from the back edge and a head that reaches the front edge.
    const std::vector<glm::vec2> fill = {
        {-0.5f, -0.14f}, {0.05f, -0.14f}, {0.05f, 0.14f}, {-0.5f, -0.14f}, {0.05f, 0.14f},
        {-0.5f, 0.14f},  {0.05f, -0.5f},  {0.5f, 0},      {0.05f, 0.5f},
    };
    const std::vector<glm::vec2> outline = {{-0.5f, -0.14f}, {0.05f, -0.14f}, {0.05f, -0.5f},
                                            {0.5f, 0},       {0.05f, 0.5f},   {0.05f, 0.14f},
                                            {-0.5f, 0.14f}};
    prism(out, fill, outline);
}

void ramp(std::vector<MeshVertex>& out) {
    // A wedge: flat at the back (-X), full height at the front (+X).
    const float h = 0.5f;
    const glm::vec3 centre{h / 3, -h / 3, 0};
    const glm::vec3 p[6] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h}};
    auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        facing(out, a, b, c, (a + b + c) / 3.0f - centre);
    };
    face(p[0], p[1], p[2]); // -Z end
    face(p[3], p[4], p[5]); // +Z end
    face(p[0], p[3], p[4]); // bottom
    face(p[0], p[4], p[1]);
    face(p[1], p[4], p[5]); // front wall
    face(p[1], p[5], p[2]);
    face(p[0], p[2], p[5]); // slope
    face(p[0], p[5], p[3]);
}

void bolt(std::vector<MeshVertex>& out) {
    // A lightning bolt from the back right to the front left.
    const std::vector<glm::vec2> outline = {{-0.5f, 0.15f}, {0.05f, 0.35f}, {0.0f, 0.05f},
                                            {0.5f, 0.25f},  {0.1f, -0.5f},  {0.12f, -0.1f},
                                            {-0.35f, -0.3f}};
    const std::vector<glm::vec2> fill = {
        {-0.5f, 0.15f},  {0.05f, 0.35f},  {0.0f, 0.05f},  {-0.5f, 0.15f}, {0.0f, 0.05f},
        {-0.35f, -0.3f}, {-0.35f, -0.3f}, {0.0f, 0.05f},  {0.12f, -0.1f}, {0.0f, 0.05f},
        {0.5f, 0.25f},   {0.12f, -0.1f},  {0.12f, -0.1f}, {0.5f, 0.25f},  {0.1f, -0.5f},
    };
    prism(out, fill, outline);
}

} // namespace

MeshSet buildMeshSet() {
    MeshSet set;
    void (*makers[7])(std::vector<MeshVertex>&) = {cube, coin, spike, diamond, arrow, ramp, bolt};
    for (int i = 0; i < 7; ++i) {
        const int first = static_cast<int>(set.vertices.size());
        makers[i](set.vertices);
        set.ranges[i] = {first, static_cast<int>(set.vertices.size()) - first};
    }
    return set;
}

} // namespace zelk::window
