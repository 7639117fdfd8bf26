-- With --timing: how long the part just ended took (the variable part names it), on
-- standard error; the clock starts at the first mark.
\if :{?mark_at}
    SELECT format('время: %s — %s с', :'part',
                  to_char(extract(epoch FROM clock_timestamp() - :'mark_at'::timestamptz), 'FM9990.00'))
           AS mark_text, clock_timestamp() AS mark_at \gset
    \warn :mark_text
\else
    SELECT clock_timestamp() AS mark_at \gset
\endif
