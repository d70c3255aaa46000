#!/usr/bin/env python3
"""The Python floor of the notebook's benchmark: the discriminant and the exact roots of each
equation of standard input (three numbers a line, as the notebook takes them: integers, decimals
with a comma or a point, fractions), with fractions and math.isqrt, and no steps. Square factors
come out of the root as the notebook's search begins: the primes up to 10,000, then a leftover
that is itself a perfect square. One line a root is written, so that the work cannot be skipped.
"""
import math
import sys
from fractions import Fraction

SEARCH_BOUND = 10_000


def small_primes(bound):
    sieve = bytearray([1]) * (bound + 1)
    sieve[0:2] = b"\0\0"
    for p in range(2, math.isqrt(bound) + 1):
        if sieve[p]:
            sieve[p * p :: p] = bytearray(len(sieve[p * p :: p]))
    return [p for p in range(bound + 1) if sieve[p]]


PRIMES = small_primes(SEARCH_BOUND)


def number(token):
    return Fraction(token.replace(",", ".").replace("−", "-"))


def square_free_split(n):
    """n > 0 as outside² · inside."""
    outside, inside = 1, 1
    for p in PRIMES:
        if p * p > n:
            break
        square = p * p
        while n % square == 0:
            n //= square
            outside *= p
        if n % p == 0:
            n //= p
            inside *= p
    root = math.isqrt(n)
    if root * root == n:
        return outside * root, inside
    return outside, inside * n


def square_root(x):
    """√x of a fraction x ≥ 0 as (outside, inside), √x = outside·√inside."""
    numerator, denominator = x.numerator, x.denominator
    outside, inside = square_free_split(numerator * denominator)
    return Fraction(outside, denominator), inside


def roots(a, b, c):
    if a == 0:
        return [] if b == 0 else [str(-c / b)]
    d = b * b - 4 * a * c
    if d < 0:
        outside, inside = square_root(-d)
        return [f"{-b / (2 * a)} ± {outside / (2 * a)}·i√{inside}"]
    outside, inside = square_root(d)
    if inside == 1:
        return [str((-b - outside) / (2 * a)), str((-b + outside) / (2 * a))]
    return [f"{-b / (2 * a)} ± {outside / (2 * a)}·√{inside}"]


def main():
    # The notebook reads numbers of up to 10,000 digits; Python's default limit is 4,300.
    sys.set_int_max_str_digits(0)
    out = []
    for line in sys.stdin:
        words = line.split()
        if len(words) == 3:
            a, b, c = (number(word) for word in words)
            out.extend(roots(a, b, c))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
