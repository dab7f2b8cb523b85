"unclosed
'' @ # \q /* open