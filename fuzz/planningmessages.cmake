orveld_fuzzer(planningmessages SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PlanningMessagesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/planningmessages DEPS orveld_links)
