#pragma once
// forEachRange: work cut into numbered ranges, done by the calling thread together with
// whichever threads of Qt's global pool are idle at the time. The XML reader converts a long
// text and reads a long list of rows this way; the ranges must touch disjoint data. The
// environment variable QZ_XML_READ_THREADS bounds the threads taking part (1: the calling
// thread alone), read on each call.

#include <functional>

namespace ado::detail {

/// What one taking-part thread does with a range; made once per thread, so that it can keep
/// what it learns from one range for the next.
using RangeWork = std::function<void(int range)>;

/// Does every range of [0, ranges): the calling thread and up to seven idle pool threads (fewer
/// when the process has fewer cores or QZ_XML_READ_THREADS says so) each make their work with
/// `makeWork` and take the next range nobody has taken until none is left. Returns once every range
/// is done; when ranges threw, rethrows the exception of the lowest of them, so that the first
/// fault in their order is the one reported.
void forEachRange(int ranges, const std::function<RangeWork()>& makeWork);

/// The most threads forEachRange takes part with, the calling thread among them: 1 on one core
/// or when QZ_XML_READ_THREADS is 1, when every range is done by the calling thread in order.
int rangeThreadsAtMost();

} // namespace ado::detail
