#pragma once
// Comparing two pictures pixel by pixel, for tests that check what a window shows.

#include <QImage>

#include <string>

/// How many pixels of two pictures of one size differ; -1 when their sizes differ.
[[nodiscard]] long differing_pixels(const QImage& a, const QImage& b);

/// Where and how much `actual` differs from `expected`, for a failure message: "no difference", the
/// sizes when they differ, or the count of differing pixels and the box that holds them.
[[nodiscard]] std::string image_difference(const QImage& actual, const QImage& expected);
