#pragma once

// How far the inputs of fuzz_sandbox_regras got, summed over the run: the replay of its seed
// corpus among the tests checks that the seeds reach the rules and the totals, past the
// signature check the target re-signs for.
struct TAlcanceFuzz {
    int Aceitos = 0;              // events accepted (either reception)
    int RecusadosPelasRegras = 0; // refused by a rule over the state (MS0032 onwards)
    int Totais = 0;               // R-5001/R-5011 reports of accepted closings
    int Totalizadores = 0;        // R-9001/R-9005/R-9011/R-9015 answers
};

const TAlcanceFuzz& AlcanceFuzz();
