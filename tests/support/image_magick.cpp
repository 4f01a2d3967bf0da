/*
 * Hands pixels to ImageMagick and takes them back as headerless RGBA files placed beside the
 * pictures. Each function puts together the arguments for a single command, which imageMagick runs
 * through the shell and waits for.
 */
#include "support/image_magick.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/temp_dir.h"

bool imageMagick(const std::string& arguments) {
    return std::system((std::string(CUBESHORE_IMAGEMAGICK) + " " + arguments).c_str()) == 0;
}

bool imageMagickSource(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::string raw = path + ".rgba";
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
        // Flushing here brings a failed write to light; the end of the block closes the file
        // before convert opens it.
        if (!out.flush())
            return false;
    }
    // Raw RGBA carries no dimensions, so -size and -depth must stand before the input they
    // describe.
    return imageMagick("-size " + std::to_string(width) + "x" + std::to_string(height) + " -depth 8 rgba:" + raw +
                       " PNG:" + path);
}

bool imageMagickVariants(const std::string& source, const std::vector<ImageMagickVariant>& variants) {
    // Each variant works on its own copy of the source; the parentheses keep
    // its options from reaching the next one.
    std::string arguments = "-respect-parentheses " + source;
    for (const ImageMagickVariant& v : variants)
        arguments += " \\( +clone " + v.options + " -write " + v.output + " +delete \\)";
    return imageMagick(arguments + " null:");
}

std::vector<std::vector<std::uint8_t>> imageMagickPixels(const std::vector<std::string>& files) {
    if (files.empty())
        return {};
    const std::string dumps = files.front() + ".dump";
    std::string arguments;
    for (const std::string& file : files)
        arguments += file + " ";
    // Sized before the run, so a failed one returns an empty entry per file.
    std::vector<std::vector<std::uint8_t>> pixels(files.size());
    // +adjoin writes one dump per picture, numbered from 0: a.bmp and b.bmp give a.bmp.dump-0.rgba
    // and a.bmp.dump-1.rgba.
    if (!imageMagick(arguments + "-depth 8 +adjoin rgba:" + dumps + "-%d.rgba"))
        return pixels;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string dump = dumps + "-" + std::to_string(i) + ".rgba";
        const std::string bytes = readFile(dump);
        pixels[i].assign(bytes.begin(), bytes.end());
        std::remove(dump.c_str());
    }
    return pixels;
}
