#!/usr/bin/env python3
"""Spreadsheet serial dates of the 1900 system, written by Python's datetime.

Serial 61 is 1 March 1900; from there on a serial counts days from
30 December 1899 in the proleptic Gregorian calendar. Writes one line per
serial: the serial, a tab, and the date as "yyyy-mm-dd" followed by a space
and the English day name. The serials are every 97th from 61 to 2958465
(31 December 9999), the last day of every month and every 29 February from
March 1900 on, in ascending order without repeats.
"""
import datetime
import sys

ORIGIN = datetime.date(1899, 12, 30)
LAST = 2958465
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def serial(d):
    return (d - ORIGIN).days


def main():
    serials = set(range(61, LAST + 1, 97))
    for year in range(1900, 10000):
        for month in range(1, 13):
            if month == 12:
                end = datetime.date(year, 12, 31)
            else:
                end = datetime.date(year, month + 1, 1) - datetime.timedelta(days=1)
            serials.add(serial(end))
        if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0):
            serials.add(serial(datetime.date(year, 2, 29)))
    out = sys.stdout
    for s in sorted(serials):
        if s < 61:
            continue
        d = ORIGIN + datetime.timedelta(days=s)
        out.write("%d\t%04d-%02d-%02d %s\n" % (s, d.year, d.month, d.day, DAYS[d.weekday()]))


if __name__ == "__main__":
    main()
