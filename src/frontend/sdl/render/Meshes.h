#pragma once
// The few meshes the game draws, made by code: a unit cube, a coin (a disc facing Z), a spike
// (a square pyramid), a diamond (an octahedron), and three flat marks (an arrow pointing +X, a
// wedge rising towards +X, a lightning bolt), each centred on the origin and one unit across,
// so an instance's scale is the renderer's size. Flat normals give every face its own shade.
// Triangles, interleaved position and normal, each counter-clockwise seen from outside the
// mesh (its corners a, b, c turn so that (b - a) x (c - a) points out), so back faces can be
// culled.

#include <cstddef>
#include <vector>

namespace zelk::window {

struct MeshVertex {
    float position[3];
    float normal[3];
};

struct MeshRange {
    int first = 0, count = 0; // vertices in the shared buffer
};

// Every shape's triangles, in the order of engine::MeshShape, in one buffer.
struct MeshSet {
    std::vector<MeshVertex> vertices;
    MeshRange ranges[7];
};

MeshSet buildMeshSet();

} // namespace zelk::window
