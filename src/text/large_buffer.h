// Large buffers (a page, its UTF-16 copy) made ready in one step: huge pages where the
// system allows, and every page mapped at once rather than one fault per 4 KiB page
// as the buffer is first written. Smaller buffers are left alone.
#pragma once

#include <cstddef>

namespace mlf {

void PrepareLargeBuffer(void* data, std::size_t bytes);

}  // namespace mlf
