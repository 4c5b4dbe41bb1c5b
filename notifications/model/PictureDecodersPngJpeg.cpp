// PNG and JPEG through the system's libpng and libjpeg, with error handling of our own: JUCE's loaders return
// into libjpeg after a fatal error and jump into a finished stack frame after a libpng error, which damaged
// pictures from a web service must never reach.

#include "PictureDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ZelkAudio::PluginNotifications::PictureDecoders
{
    namespace
    {
        bool isAcceptableSize (juce::uint32 width, juce::uint32 height, int maxSide)
        {
            return width > 0 && height > 0 && width <= (juce::uint32) maxSide && height <= (juce::uint32) maxSide;
        }

        // Rows of 8-bit R, G, B (and A when alpha) into a premultiplied ARGB image.
        juce::Image imageFromRows (const juce::uint8* pixels, int width, int height, bool alpha)
        {
            juce::Image image (juce::Image::ARGB, width, height, false);
            const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
            const int channels = alpha ? 4 : 3;

            for (int y = 0; y < height; ++y)
            {
                const auto* source = pixels + (size_t) y * (size_t) width * (size_t) channels;

                for (int x = 0; x < width; ++x, source += channels)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, y));
                    pixel->setARGB (alpha ? source[3] : (juce::uint8) 0xff, source[0], source[1], source[2]);
                    pixel->premultiply();
                }
            }

            return image;
        }

        //==============================================================================================================
        struct JpegErrors
        {
            jpeg_error_mgr manager;
            std::jmp_buf jump;
        };

        // A progressive JPEG may hold any number of scans, each costing a pass over the whole picture: a few
        // kilobytes of them keep the decoder busy for minutes. Real pictures have about ten.
        constexpr int maxJpegScans = 100;

        [[noreturn]] void leaveJpeg (j_common_ptr info)
        {
            std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
        }

        void ignoreJpegMessage (j_common_ptr) {}

        void watchJpegScans (j_common_ptr info)
        {
            if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
                leaveJpeg (info);
        }

        struct JpegPixels
        {
            int width = 0, height = 0;
            std::vector<juce::uint8> rgb;
        };

        // Only plain data lives in this frame across the jump: the pixels are the caller's.
        bool runJpeg (jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress,
                      const juce::uint8* data, size_t size, int maxSide, JpegPixels& out)
        {
            if (setjmp (errors.jump) != 0)
                return false;

            jpeg_create_decompress (&info);
            info.progress = &progress;
            jpeg_mem_src (&info, data, (unsigned long) size);

            if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
                return false;

            if (! isAcceptableSize (info.image_width, info.image_height, maxSide))
                return false;

            info.out_color_space = JCS_RGB;
            jpeg_start_decompress (&info);

            if (info.output_components != 3 || ! isAcceptableSize (info.output_width, info.output_height, maxSide))
                return false;

            out.width = (int) info.output_width;
            out.height = (int) info.output_height;
            out.rgb.assign ((size_t) out.width * (size_t) out.height * 3, 0);

            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = out.rgb.data() + (size_t) info.output_scanline * (size_t) out.width * 3;

                if (jpeg_read_scanlines (&info, &row, 1) != 1)
                    return false;
            }

            jpeg_finish_decompress (&info);
            return true;
        }
    }

    juce::Image decodePng (const juce::uint8* data, size_t size, int maxSide)
    {
        png_image png {};
        png.version = PNG_IMAGE_VERSION;

        // The simplified interface catches libpng's errors itself and reports them as a zero result.
        if (png_image_begin_read_from_memory (&png, data, size) == 0)
            return {};

        if (! isAcceptableSize (png.width, png.height, maxSide))
        {
            png_image_free (&png);
            return {};
        }

        png.format = PNG_FORMAT_RGBA;
        std::vector<juce::uint8> pixels (PNG_IMAGE_SIZE (png));

        if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
        {
            png_image_free (&png);
            return {};
        }

        return imageFromRows (pixels.data(), (int) png.width, (int) png.height, true);
    }

    juce::Image decodeJpeg (const juce::uint8* data, size_t size, int maxSide)
    {
        jpeg_decompress_struct info {};
        JpegErrors errors {};
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = leaveJpeg;
        errors.manager.output_message = ignoreJpegMessage;

        jpeg_progress_mgr progress {};
        progress.progress_monitor = watchJpegScans;

        JpegPixels pixels;
        const bool decoded = runJpeg (info, errors, progress, data, size, maxSide, pixels);

        // Safe also for a structure whose creation failed: it is zeroed above.
        jpeg_destroy_decompress (&info);

        if (! decoded)
            return {};

        return imageFromRows (pixels.rgb.data(), pixels.width, pixels.height, false);
    }
}
