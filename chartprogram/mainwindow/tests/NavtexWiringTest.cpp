// NRX sentences handed to the target dispatcher reach the NAVTEX ring once the reception is installed.
#include "chartprogram/mainwindow/NavtexWiring.h"

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"

#include <gtest/gtest.h>

#include <string>

namespace orveld {
namespace {

// The targets module's objects wired together around one dispatcher. Members are built in the
// order they are declared, not in the order of the initializer list: env comes first because
// connector takes the address of env.view, and dispatcher comes last because it takes decoder,
// radar and connector. Keep that order when adding a member.
struct Dispatcher {
    Dispatcher()
        : connector(targetTable(), &env.view),
          store(targetTable(), env, radarOwnShipData()),
          decoder(targetTable(), env, store),
          radar(targetTable(), env, store, radarOwnShipData(), connector),
          dispatcher(targetTable(), env, decoder, radar, connector) {}
    // Talker and id are set by hand, so any text is handed over as an NRX sentence without passing
    // a parser first; the port is what navtexPort is compared with later.
    void feed(int port, const std::string& text) {
        InputSentence s;
        s.port = port;
        s.talker = "CR";
        s.id = "NRX";
        s.text = text;
        dispatcher.Handle(s);
    }
    TargetEnvironment env;
    target_connector connector;
    AisTargetStore store;
    AisDecoder decoder;
    RadarTargetSentences radar;
    OtherSentenceDispatcher dispatcher;
};

TEST(NavtexWiring, NrxSentencesReachTheRingOnlyWhileNavtexIsShown) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        // The stations and the ring belong to the whole program, so each pass starts from a reset;
        // otherwise records[0] could still hold text from elsewhere.
        resetNavtexForTesting();
        Dispatcher d;
        d.env.settings.show_navtex = shown;
        // The station whose 490 kHz transmitter is "N" is selected.
        navtexStations()[0].ident2 = 'N';
        navtexStations()[0].selected = true;
        installNavtexReception(d.dispatcher);
        // Expected in both passes: the reception is attached even when NAVTEX is hidden, and the
        // setting only decides whether text reaches the ring.
        EXPECT_EQ(d.dispatcher.navtex, &programNavtexReception());
        // One message in two parts, 001 and 002 of 002. In the stored text ^0D^0A has become a
        // line feed and each underscore a space, so the underscore after WARNING is what separates
        // it from SKAGERRAK once the parts are joined.
        d.feed(2, "$CRNRX,002,001,00,NA12,1,093000.00,04,01,2026,,,A,ZCZC_NA12^0D^0AGALE_WARNING_");
        d.feed(2, "$CRNRX,002,002,00,,,,,,,,,,SKAGERRAK^0D^0ANNNN");
        const navtexmsgtyp& r = navtexRing().records[0];
        if (!shown) {
            EXPECT_TRUE(r.text.empty());
            continue;
        }
        EXPECT_EQ(navtexRing().index, 0);
        EXPECT_EQ(r.text, "ZCZC NA12\nGALE WARNING SKAGERRAK\nNNNN");
        // Code and frequency come from part one; the same fields are empty in part two and must
        // not overwrite them.
        EXPECT_EQ(r.code, "NA12");
        EXPECT_EQ(r.frequency, 1);
        EXPECT_EQ(r.number, 0);
        EXPECT_EQ(d.dispatcher.navtexPort, 2);
    }
    resetNavtexForTesting();
}

}  // namespace
}  // namespace orveld
