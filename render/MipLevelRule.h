#pragma once
// Which top mip levels a texture leaves out at a texture detail of 0 to 3: detail 0 makes plain
// textures, detail d makes mip-mapped ones and may leave out up to d - 1 levels of bitmaps at
// least 33 texels wide and high.

struct TextureSourceInfo;

int mipLevelsToSkip(int detail, const TextureSourceInfo& info);
// skip: levels left out; kept: mip levels the surface keeps below its top level.
void splitMipLevels(int detail, const TextureSourceInfo& info, int& skip, int& kept);
