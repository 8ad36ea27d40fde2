// text_index_dump: reads texts from standard input, each ended by a NUL byte, and prints for each
// one line of JSON: {"index": the words of its block index, "definitions": its link definitions},
// as the text commands answer them for a file of that text. One process for many texts: the
// page's tests ask this of hundreds.
#include <cstdint>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "kit/json_write.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/link_definitions.hpp"

namespace {

parvel::Json index_words(std::string_view text) {
    const parvel::Bytes index = parvel::build_block_index(text);
    parvel::Json words = parvel::Json::array();
    for (std::size_t at = 0; at + 4 <= index.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i) word |= std::uint32_t{index[at + i]} << (8 * i);
        words.push_back(word);
    }
    return words;
}

}  // namespace

int main() {
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        const std::string_view text(input.data() + start, end - start);
        parvel::Json line = parvel::Json::object();
        line["index"] = index_words(text);
        line["definitions"] = parvel::link_definitions(text);
        std::cout << parvel::to_json_text(line) << '\n';
        start = end + 1;
    }
    return 0;
}
