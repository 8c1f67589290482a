/*
 * Copies pictures between the program's word arrays and QImage in both directions, giving an empty
 * result for a null image or too few pixels.
 */
#pragma once
// The program's pictures (0xAARRGGBB words, top row first) and Qt's images.
#include <QImage>
#include <cstring>

#include "platform/Raster.h"

inline QImage QtImage(const raster::Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  if (image.isNull() || picture.pixels.size() < size_t(picture.width) * size_t(picture.height)) return QImage();
  // Row by row through scanLine, because QImage decides its own bytes per line.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y), picture.pixels.data() + size_t(y) * size_t(picture.width),
                size_t(picture.width) * sizeof(uint32_t));
  return image;
}

inline raster::Picture PictureOf(const QImage& image) {
  raster::Picture picture;
  if (image.isNull()) return picture;
  // After this the words are 0xAARRGGBB with colours not premultiplied by alpha, whatever format
  // came in.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  picture.width = argb.width();
  picture.height = argb.height();
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(picture.pixels.data() + size_t(y) * size_t(picture.width), argb.constScanLine(y),
                size_t(picture.width) * sizeof(uint32_t));
  return picture;
}
