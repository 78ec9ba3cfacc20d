# Makes the shipped help from its source pages:
#   cmake -DSOURCE=help -DOUTPUT=build/help -P make_help.cmake
# OUTPUT/HELP/<context>.HTM for each topic of SOURCE/topics.txt, from
# SOURCE/pages/<context>.html (the body of the topic); OUTPUT/HELP/INDEX.HTM,
# the contents, from SOURCE/pages/index.html with the list of topics in
# place of @TOPICS@; OUTPUT/HELP/HELP.CSS; and OUTPUT/QEL3.HLP, the file the
# programs look for, which leads a browser to the contents.
file(STRINGS "${SOURCE}/topics.txt" lines REGEX "^[0-9]")
set(contexts)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9]+)\t(.+)$" _ "${line}")
  list(APPEND contexts ${CMAKE_MATCH_1})
  set(title_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

# One page: the header with the way back to the contents, the title, the body.
function(write_page file title body footer)
  file(WRITE "${file}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title} - QEL Gateway Help</title>
<link rel=\"stylesheet\" href=\"HELP.CSS\">
</head>
<body>
<header><nav><a href=\"INDEX.HTM\">Contents</a></nav><span class=\"product\">QEL Gateway 3.1 Help</span></header>
<main>
<h1>${title}</h1>
${body}</main>
<footer>${footer}</footer>
</body>
</html>
")
endfunction()

file(MAKE_DIRECTORY "${OUTPUT}/HELP")
set(topics "<ul class=\"topics\">\n")
foreach(context IN LISTS contexts)
  file(READ "${SOURCE}/pages/${context}.html" body)
  write_page("${OUTPUT}/HELP/${context}.HTM" "${title_${context}}" "${body}" "Help context ${context}")
  string(APPEND topics "<li><a href=\"${context}.HTM\">${title_${context}}</a></li>\n")
endforeach()
string(APPEND topics "</ul>")
file(READ "${SOURCE}/pages/index.html" contents)
string(REPLACE "@TOPICS@" "${topics}" contents "${contents}")
write_page("${OUTPUT}/HELP/INDEX.HTM" "Contents" "${contents}" "The help of QEL Gateway 3.1")
configure_file("${SOURCE}/help.css" "${OUTPUT}/HELP/HELP.CSS" COPYONLY)

file(WRITE "${OUTPUT}/QEL3.HLP" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta http-equiv=\"refresh\" content=\"0; url=HELP/INDEX.HTM\">
<title>QEL Gateway Help</title>
</head>
<body>
<p>The help of QEL Gateway is the pages in the directory HELP beside this file: open HELP/INDEX.HTM.</p>
</body>
</html>
")
