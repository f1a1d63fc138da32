/*
 * Passes the arguments on as a view, without copying them.
 */
#include "app/program.hpp"

int main(int argc, char** argv) {
    tarvok::gui::run_program(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
