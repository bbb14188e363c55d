// veldrin-render-icon SIZE OUT.png: the application icon as a PNG, for the icon theme.
#include <cstdio>
#include <exception>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/icon.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: veldrin-render-icon SIZE OUT.png\n", stderr);
        return 2;
    }
    try {
        // Text that is no number, or one too large for int, throws here and ends in status 1
        // below, not in the usage message.
        const int size = std::stoi(argv[1]);
        const auto pixels = shell::draw_app_icon(size);
        // The pixbuf borrows the pixels without copying or freeing them, so the buffer must
        // outlive it. A row is four bytes per pixel: size 48 gives 192.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     size, size, size * 4, nullptr, nullptr);
        GError* error = nullptr;
        const bool saved = gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr);
        g_object_unref(pixbuf);
        if (!saved) {
            std::fprintf(stderr, "veldrin-render-icon: %s\n", error->message);
            g_clear_error(&error);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldrin-render-icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
