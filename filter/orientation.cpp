#include "filter/orientation.hpp"

#include <algorithm>

namespace monops::filter {

Turn page_turn(const Page& page, Orientation orientation) {
  switch (orientation) {
    case Orientation::kPortrait:
      break;
    case Orientation::kLandscape:
      return {page.width, 0, 90};
    case Orientation::kReverseLandscape:
      return {0, page.length, -90};
    case Orientation::kReversePortrait:
      return {page.width, page.length, 180};
  }
  return {};
}

namespace {

struct Point {
  double x, y;
};

// A point of the turned page on the page: rotated by the turn's degrees, then moved.
Point turn_point(Point p, const Turn& turn) {
  switch (turn.degrees) {
    case 90:
      return {turn.tx - p.y, turn.ty + p.x};
    case -90:
      return {turn.tx + p.y, turn.ty - p.x};
    case 180:
      return {turn.tx - p.x, turn.ty - p.y};
    default:
      return {turn.tx + p.x, turn.ty + p.y};
  }
}

Rect enclosing(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

Rect to_page(const Rect& on_turned, const Page& page, Orientation orientation) {
  const Turn turn = page_turn(page, orientation);
  return enclosing(turn_point({on_turned.left, on_turned.bottom}, turn),
                   turn_point({on_turned.right, on_turned.top}, turn));
}

Page turned_page(const Page& page, Orientation orientation) {
  const bool quarter =
      orientation == Orientation::kLandscape || orientation == Orientation::kReverseLandscape;
  Page turned;
  turned.width = quarter ? page.length : page.width;
  turned.length = quarter ? page.width : page.length;
  // The printable area is the rectangle of the turned page that the turn puts on the page's
  // own: each case undoes the turn of page_turn.
  const Rect& p = page.printable;
  switch (orientation) {
    case Orientation::kPortrait:
      turned.printable = p;
      break;
    case Orientation::kLandscape:  // page x = width - v, page y = u
      turned.printable = {p.bottom, page.width - p.right, p.top, page.width - p.left};
      break;
    case Orientation::kReverseLandscape:  // page x = v, page y = length - u
      turned.printable = {page.length - p.top, p.left, page.length - p.bottom, p.right};
      break;
    case Orientation::kReversePortrait:  // page x = width - u, page y = length - v
      turned.printable = {page.width - p.right, page.length - p.top, page.width - p.left,
                          page.length - p.bottom};
      break;
  }
  return turned;
}

}  // namespace monops::filter
