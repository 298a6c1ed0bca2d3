# Plots the figures of scaling.py:
#   gnuplot -e "data='FILE'; out='PNG'; shape='sparse'" scaling.gp
set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output out
if (!exists("shape")) shape = "sparse"
set title sprintf("locale\\_keys\\_test against the I/O floor, %s tree (page cache warm)", shape)
set xlabel "source files in the tree"
set ylabel "time (ms)"
set logscale xy
set xrange [700:150000]
set yrange [5:3000]
set key top left
set grid
set xtics ("1,000" 1000, "5,000" 5000, "20,000" 20000, "100,000" 100000)
plot data using 1:2 with linespoints lw 2 pt 7 title "I/O floor, one core", \
     data using 1:3 with linespoints lw 2 pt 5 title "locale\\_keys\\_test, one core", \
     data using 1:4 with linespoints lw 2 pt 9 title "locale\\_keys\\_test, all cores"
