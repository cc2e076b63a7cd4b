#include "zelSequenciaId.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two processes numbering the events of the same second, as the client and the command line
// may: no number is handed out twice, and each process counts upwards.
TEST(ProximaSequenciaId, no_number_of_a_second_is_handed_out_twice_across_processes) {
    const fs::path arquivo =
        fs::temp_directory_path() / ("fiskor-teste-sequencia-" + std::to_string(::getpid()));
    fs::remove(arquivo);
    ::setenv("FISKOR_SEQUENCIA_ID", arquivo.c_str(), 1);
    const std::string instante = "20991231235958"; // used by no other test of this process
    constexpr int Quantos = 3000; // enough for blocks to grow past their first size

    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::close(canal[0]);
        for (int i = 0; i < Quantos; ++i) {
            const int n = zel::ProximaSequenciaId(instante);
            if (::write(canal[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(canal[1]);
    std::vector<int> meus;
    for (int i = 0; i < Quantos; ++i) {
        meus.push_back(zel::ProximaSequenciaId(instante));
    }
    std::vector<int> dele;
    int n = 0;
    while (::read(canal[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
        dele.push_back(n);
    }
    ::close(canal[0]);
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ::unsetenv("FISKOR_SEQUENCIA_ID");
    fs::remove(arquivo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    ASSERT_EQ(dele.size(), static_cast<size_t>(Quantos));

    EXPECT_TRUE(std::is_sorted(meus.begin(), meus.end()));
    EXPECT_TRUE(std::is_sorted(dele.begin(), dele.end()));
    std::set<int> todos(meus.begin(), meus.end());
    todos.insert(dele.begin(), dele.end());
    EXPECT_EQ(todos.size(), 2u * Quantos);
    EXPECT_EQ(*todos.begin(), 1);       // the first event of a fresh second gets 1
    EXPECT_LT(*todos.rbegin(), 100000); // five digits
}

} // namespace
