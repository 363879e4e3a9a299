// JSON documents as the commands print them: indented by two, UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace mlf {

inline void PrintJson(std::ostream& out, const nlohmann::ordered_json& value) {
  out << value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace mlf
