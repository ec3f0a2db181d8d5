#pragma once
// Picture lessons for the player's window tests: a small image of one colour, as its file's bytes.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "BundleFixture.h"

namespace kel::test {

inline std::vector<uint8_t> PictureBytes(const QColor& color, const char* format = "BMP") {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {bytes.begin(), bytes.end()};
}

inline LessonFile Picture(const std::string& name, const QColor& color,
                          std::vector<std::pair<std::string, std::string>> attributes = {}) {
    return {name, PictureBytes(color), std::move(attributes)};
}

}  // namespace kel::test
