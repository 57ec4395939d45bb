#pragma once
// A drawable mesh over a mesh buffer. The buffer is borrowed: the mesh never frees it.

class MeshBuffer;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Uses buffer (borrowed, may be null) as this mesh's geometry.
    void initFromBuffer(MeshBuffer* buffer) { buffer_ = buffer; }
    MeshBuffer* buffer() const { return buffer_; }

private:
    MeshBuffer* buffer_ = nullptr;
};
