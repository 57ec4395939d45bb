/*
 * Builds the tables that pair NPC numbers with the functions run for them, and hands each table
 * out as a read-only span. The first talkTable call with a valid number makes tables() build all
 * of them: rowsFor turns a list of NPC numbers into rows and asks handlerOf for the dialogue
 * function, and handlerOf searches the class list that row() fills. Later calls only index the
 * finished vectors, which never change, so a span stays usable for the rest of the run. A number
 * with no class gets talkHandler, which logs the NPC and starts no talk.
 */
#include "talk/TalkTables.h"

#include "core/CrashBox.h"
#include "talk/DialogueClass.h"
#include "talk/dialogues/AgmarConversationProcess.h"
#include "talk/dialogues/AidonConversationProcess.h"
#include "talk/dialogues/HansConversationProcess.h"
#include "talk/dialogues/JaredConversationProcess.h"
#include "talk/dialogues/JarlathConversationProcess.h"
#include "talk/dialogues/JastralConversationProcess.h"
#include "talk/dialogues/LeonConversationProcess.h"
#include "talk/dialogues/NicodemusConversationProcess.h"
#include "talk/dialogues/OlsenConversationProcess.h"
#include "talk/dialogues/OlwynConversationProcess.h"
#include "talk/dialogues/OoliConversationProcess.h"
#include "talk/dialogues/OrsonConversationProcess.h"
#include "talk/dialogues/PeiterConversationProcess.h"
#include "talk/dialogues/SimonConversationProcess.h"
#include "talk/dialogues/SionaConversationProcess.h"
#include "talk/dialogues/Skeleton1ConversationProcess.h"
#include "talk/dialogues/Skeleton2ConversationProcess.h"
#include "talk/dialogues/ThadiousConversationProcess.h"
#include "talk/dialogues/TobrinConversationProcess.h"
#include "talk/dialogues/TysonConversationProcess.h"
#include "talk/dialogues/AlaraConversationProcess.h"
#include "talk/dialogues/AldericConversationProcess.h"
#include "talk/dialogues/AldericGhostConversationProcess.h"
#include "talk/dialogues/AlgarConversationProcess.h"
#include "talk/dialogues/AshlingConversationProcess.h"
#include "talk/dialogues/BarnyConversationProcess.h"
#include "talk/dialogues/BatistaConversationProcess.h"
#include "talk/dialogues/BellaConversationProcess.h"
#include "talk/dialogues/BrockConversationProcess.h"
#include "talk/dialogues/ByronConversationProcess.h"
#include "talk/dialogues/CalanConversationProcess.h"
#include "talk/dialogues/CiredlaConversationProcess.h"
#include "talk/dialogues/ColandoConversationProcess.h"
#include "talk/dialogues/DurirGhostConversationProcess.h"
#include "talk/dialogues/DuzaruzConversationProcess.h"
#include "talk/dialogues/DuzaruzVoiceConversationProcess.h"
#include "talk/dialogues/EveConversationProcess.h"
#include "talk/dialogues/LeiroConversationProcess.h"
#include "talk/dialogues/LordHarrowmereConversationProcess.h"
#include "talk/dialogues/NismatConversationProcess.h"
#include "talk/dialogues/OrielConversationProcess.h"
#include "talk/dialogues/OrielGhostConversationProcess.h"
#include "talk/dialogues/TamsinConversationProcess.h"
#include "talk/dialogues/TamsinGhostConversationProcess.h"
#include "talk/dialogues/ZirezuvConversationProcess.h"
#include "talk/dialogues/CircleStonesConversationProcess.h"
#include "talk/dialogues/CiredlaConversationProcess.h"
#include "talk/dialogues/CleoConversationProcess.h"
#include "talk/dialogues/ColandoConversationProcess.h"
#include "talk/dialogues/CorvinaConversationProcess.h"
#include "talk/dialogues/CorvinaCourtConversationProcess.h"
#include "talk/dialogues/CorvinaDressConversationProcess.h"
#include "talk/dialogues/DaylaConversationProcess.h"
#include "talk/dialogues/DuncanConversationProcess.h"
#include "talk/dialogues/DureviririConversationProcess.h"
#include "talk/dialogues/DurirGhostConversationProcess.h"
#include "talk/dialogues/DuzaruzConversationProcess.h"
#include "talk/dialogues/DuzaruzVoiceConversationProcess.h"
#include "talk/dialogues/ElenaConversationProcess.h"
#include "talk/dialogues/ElizabethConversationProcess.h"
#include "talk/dialogues/EllaConversationProcess.h"
#include "talk/dialogues/EnilesConversationProcess.h"
#include "talk/dialogues/EveConversationProcess.h"
#include "talk/dialogues/GendryConversationProcess.h"
#include "talk/dialogues/GenericChildFemaleConversationProcess.h"
#include "talk/dialogues/GenericChildMaleConversationProcess.h"
#include "talk/dialogues/GenericCultMemberConversationProcess.h"
#include "talk/dialogues/GenericGaolGuardConversationProcess.h"
#include "talk/dialogues/GenericGaolPrisonerConversationProcess.h"
#include "talk/dialogues/GenericGargoyleConversationProcess.h"
#include "talk/dialogues/GenericGargoyleGuardConversationProcess.h"
#include "talk/dialogues/GenericGhost1ConversationProcess.h"
#include "talk/dialogues/GenericGhost2ConversationProcess.h"
#include "talk/dialogues/GenericGuardConversationProcess.h"
#include "talk/dialogues/GenericMinerConversationProcess.h"
#include "talk/dialogues/GenericPeasantFemaleConversationProcess.h"
#include "talk/dialogues/GenericPeasantMaleConversationProcess.h"
#include "talk/dialogues/GenericRerovGuardConversationProcess.h"
#include "talk/dialogues/GenericScaleguardConversationProcess.h"
#include "talk/dialogues/GoblinBossConversationProcess.h"
#include "talk/dialogues/GrondConversationProcess.h"
#include "talk/dialogues/GypsyConversationProcess.h"
#include "talk/dialogues/HayleyConversationProcess.h"
#include "talk/dialogues/IreneConversationProcess.h"
#include "talk/dialogues/IrinaConversationProcess.h"
#include "talk/dialogues/JanusConversationProcess.h"
#include "talk/dialogues/JoshuaConversationProcess.h"
#include "talk/dialogues/KyraConversationProcess.h"
#include "talk/dialogues/LaszloConversationProcess.h"
#include "talk/dialogues/LeelandConversationProcess.h"
#include "talk/dialogues/LeiroConversationProcess.h"
#include "talk/dialogues/LindaConversationProcess.h"
#include "talk/dialogues/MarkusConversationProcess.h"
#include "talk/dialogues/MarnaConversationProcess.h"
#include "talk/dialogues/MorgannaConversationProcess.h"
#include "talk/dialogues/NamelessConversationProcess.h"
#include "talk/dialogues/NismatConversationProcess.h"
#include "talk/dialogues/OracleConversationProcess.h"
#include "talk/dialogues/OrielConversationProcess.h"
#include "talk/dialogues/OrielGhostConversationProcess.h"
#include "talk/dialogues/OstrevanConversationProcess.h"
#include "talk/dialogues/PegLegJoeConversationProcess.h"
#include "talk/dialogues/PhillipaConversationProcess.h"
#include "talk/dialogues/QuestionsProcess.h"
#include "talk/dialogues/RandolasConversationProcess.h"
#include "talk/dialogues/RaxosConversationProcess.h"
#include "talk/dialogues/RerovGenericGypsyConversationProcess.h"
#include "talk/dialogues/RestlessSpiritConversationProcess.h"
#include "talk/dialogues/RichterConversationProcess.h"
#include "talk/dialogues/RiruraConversationProcess.h"
#include "talk/dialogues/RuvuzoriConversationProcess.h"
#include "talk/dialogues/SelineConversationProcess.h"
#include "talk/dialogues/SelineGhostConversationProcess.h"
#include "talk/dialogues/SentinelConversationProcess.h"
#include "talk/dialogues/ShrineCompassionConversationProcess.h"
#include "talk/dialogues/ShrineHonestyConversationProcess.h"
#include "talk/dialogues/ShrineHonorConversationProcess.h"
#include "talk/dialogues/ShrineHumilityConversationProcess.h"
#include "talk/dialogues/ShrineJusticeConversationProcess.h"
#include "talk/dialogues/ShrineSacrificeConversationProcess.h"
#include "talk/dialogues/ShrineSpiritualityConversationProcess.h"
#include "talk/dialogues/ShrineValorConversationProcess.h"
#include "talk/dialogues/TamselConversationProcess.h"
#include "talk/dialogues/TamsinConversationProcess.h"
#include "talk/dialogues/TamsinGhostConversationProcess.h"
#include "talk/dialogues/ThaddolConversationProcess.h"
#include "talk/dialogues/TommyConversationProcess.h"
#include "talk/dialogues/TristanConversationProcess.h"
#include "talk/dialogues/TydusConversationProcess.h"
#include "talk/dialogues/UghConversationProcess.h"
#include "talk/dialogues/UsurperConversationProcess.h"
#include "talk/dialogues/VaclavConversationProcess.h"
#include "talk/dialogues/ValkadeshConversationProcess.h"
#include "talk/dialogues/VezereveGenericFemaleConversationProcess.h"
#include "talk/dialogues/VoreshConversationProcess.h"
#include "talk/dialogues/VudizorConversationProcess.h"
#include "talk/dialogues/WilmaConversationProcess.h"
#include "talk/dialogues/YastarConversationProcess.h"
#include "talk/dialogues/ZhahConversationProcess.h"
#include "talk/dialogues/ZirezuvConversationProcess.h"
#include "talk/regions/DesbetConversationProcess.h"
#include "talk/regions/ElainaConversationProcess.h"
#include "talk/regions/EustusConversationProcess.h"
#include "talk/regions/GreyConversationProcess.h"
#include "talk/regions/HarrisonConversationProcess.h"
#include "talk/regions/JamesConversationProcess.h"
#include "talk/regions/JeanPaulConversationProcess.h"
#include "talk/regions/KorvessalConversationProcess.h"
#include "talk/regions/LucConversationProcess.h"
#include "talk/regions/LucyConversationProcess.h"
#include "talk/regions/SvenConversationProcess.h"
#include "talk/regions/TeresaConversationProcess.h"
#include "talk/regions/ThornwickGenericConversationProcess.h"
#include "talk/regions/VuvedorConversationProcess.h"
#include "talk/regions/SgtLambertConversationProcess.h"
#include "talk/regions/SirErisConversationProcess.h"
#include "talk/regions/SirArtosConversationProcess.h"
#include "talk/regions/SirReynaldConversationProcess.h"
#include "talk/regions/SirReynaldGhostConversationProcess.h"
#include "talk/regions/DemonTriumvirateConversationProcess.h"
#include "talk/regions/GenericDemonTriumvirateConversationProcess.h"
#include "talk/regions/MeranthonConversationProcess.h"
#include "talk/regions/LiselleConversationProcess.h"
#include "talk/regions/OldJakConversationProcess.h"
#include "talk/regions/SirRobinConversationProcess.h"
#include "talk/dialogues/ZeroririConversationProcess.h"
#include "talk/dialogues/SapheraConversationProcess.h"
#include "talk/dialogues/DartaneConversationProcess.h"
#include "talk/dialogues/BaneConversationProcess.h"
#include "talk/dialogues/AdreannaConversationProcess.h"
#include "talk/dialogues/MollyConversationProcess.h"
#include "talk/dialogues/LotharConversationProcess.h"
#include "talk/dialogues/KhelerethConversationProcess.h"
#include "talk/dialogues/GroldekConversationProcess.h"
#include "talk/dialogues/LyssaConversationProcess.h"
#include "talk/dialogues/ScaleguardOrrikConversationProcess.h"
#include "talk/dialogues/CiaraConversationProcess.h"
#include "talk/dialogues/BakuraConversationProcess.h"
#include "talk/regions/VirgilConversationProcess.h"
#include "talk/regions/VidosConversationProcess.h"
#include "talk/regions/LuceroConversationProcess.h"
#include "talk/regions/LindoniaConversationProcess.h"
#include "talk/regions/MyreaConversationProcess.h"
#include "talk/regions/LucianConversationProcess.h"
#include "talk/regions/BastionHostilesConversationProcess.h"
#include "talk/regions/DurirConversationProcess.h"
#include "talk/regions/RupertConversationProcess.h"
#include "talk/regions/RaphaelConversationProcess.h"
#include "talk/regions/SergioConversationProcess.h"
#include "talk/regions/SynnoveaConversationProcess.h"
#include "talk/regions/EmileConversationProcess.h"
#include "talk/regions/LorenceConversationProcess.h"
#include "talk/regions/RavuvorGenericConversationProcess.h"
#include "talk/dialogues/WorldTravelerConversationProcess.h"
#include "talk/dialogues/UmbertoConversationProcess.h"
#include "talk/dialogues/MarekConversationProcess.h"
#include "talk/dialogues/PellyConversationProcess.h"
#include "talk/dialogues/MariaConversationProcess.h"
#include "talk/dialogues/AngusConversationProcess.h"
#include "talk/dialogues/BaileyConversationProcess.h"
#include "talk/dialogues/BrisellConversationProcess.h"
#include "talk/dialogues/CameronConversationProcess.h"
#include "talk/dialogues/CaptainBillConversationProcess.h"
#include "talk/dialogues/CastroConversationProcess.h"
#include "talk/dialogues/DaraConversationProcess.h"
#include "talk/dialogues/DaveyConversationProcess.h"
#include "talk/dialogues/DermotConversationProcess.h"
#include "talk/dialogues/ElvaConversationProcess.h"
#include "talk/dialogues/EvidiousConversationProcess.h"
#include "talk/dialogues/FarmerBobConversationProcess.h"
#include "talk/dialogues/FelixConversationProcess.h"
#include "talk/dialogues/FlannConversationProcess.h"
#include "talk/dialogues/GiovanniConversationProcess.h"
#include "talk/dialogues/AneassaConversationProcess.h"
#include "talk/dialogues/AriaConversationProcess.h"
#include "talk/dialogues/BjornConversationProcess.h"
#include "talk/dialogues/BrutusConversationProcess.h"
#include "talk/dialogues/BucDenGenericPirateFemaleConversationProcess.h"
#include "talk/dialogues/BucDenGenericPirateMaleConversationProcess.h"
#include "talk/dialogues/DodozeviConversationProcess.h"
#include "talk/dialogues/DunstonConversationProcess.h"
#include "talk/dialogues/FitzConversationProcess.h"
#include "talk/dialogues/GabeConversationProcess.h"
#include "talk/dialogues/HerzogConversationProcess.h"
#include "talk/dialogues/JadeConversationProcess.h"
#include "talk/dialogues/JonahConversationProcess.h"
#include "talk/dialogues/KatieConversationProcess.h"
#include "talk/dialogues/KeaganConversationProcess.h"
#include "talk/dialogues/LinusConversationProcess.h"
#include "talk/dialogues/MontegoConversationProcess.h"
#include "talk/dialogues/OmarConversationProcess.h"
#include "talk/dialogues/PearliConversationProcess.h"
#include "talk/dialogues/PhineusConversationProcess.h"
#include "talk/dialogues/SashaConversationProcess.h"
#include "talk/dialogues/WarrickConversationProcess.h"
#include "talk/dialogues/SarahConversationProcess.h"
#include "talk/dialogues/MargeryConversationProcess.h"
#include "talk/dialogues/LydiaConversationProcess.h"
#include "talk/dialogues/MeribethConversationProcess.h"
#include "talk/dialogues/NimrondConversationProcess.h"
#include "talk/dialogues/RenaldConversationProcess.h"
#include "talk/dialogues/RoprickConversationProcess.h"
#include "talk/dialogues/RobisonConversationProcess.h"
#include "talk/dialogues/HenningtonConversationProcess.h"
#include "talk/dialogues/KellerConversationProcess.h"
#include "talk/dialogues/LauranaConversationProcess.h"
#include "talk/dialogues/ZizuConversationProcess.h"
#include "talk/dialogues/ZizuGhostConversationProcess.h"
#include "talk/dialogues/KimberlyConversationProcess.h"
#include "talk/dialogues/KilliganConversationProcess.h"
#include "talk/dialogues/AleenaConversationProcess.h"
#include "talk/dialogues/AltaraConversationProcess.h"
#include "talk/dialogues/AmoranthConversationProcess.h"
#include "talk/dialogues/AltomarConversationProcess.h"
#include "world/Item.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace {

// Ignores its argument, so a null one is fine. It fills the first row of every NPC and also stands
// as the handler of the one entry in handlerOf that must not start a talk. It differs from a null
// handler, which is kept for the closing row of a table, and from talkHandler, which writes to the
// log.
void talkNoop(UsecodeArgs*) {}

// Takes the NPC number and the handler from the same class, so the two cannot drift apart as they
// could if the number were typed beside the class name. The class has to offer Npc and work with
// makeConversation; if either fails, the build stops here rather than the talk failing in play.
template <class Dialogue>
std::pair<std::uint16_t, UsecodeHandler> row()
{
    // The cast brings Npc to the 16-bit width that handlerOf compares against. It does so
    // silently, so Npc has to lie in 0..65535: a value of 65537 would become 1, and the class
    // would then answer for NPC 1.
    return {static_cast<std::uint16_t>(Dialogue::Npc), makeConversation<Dialogue>};
}

// The NPCs whose dialogue class is built; the others still go to the stand-in.
UsecodeHandler handlerOf(std::uint16_t npc)
{
    // Filled once, on the first call, and only read after that. The order and the group headings
    // have no effect on the result as long as each number occurs once. An entry here is not enough
    // to make an NPC talk: handlerOf is asked only about the numbers listed in tables(), so a new
    // class needs its header included, a row here and its number in one of those lists.
    static const std::pair<std::uint16_t, UsecodeHandler> built[] = {
        row<GenericScaleguardConversationProcess>(),   row<GenericGaolPrisonerConversationProcess>(),
        row<GenericGhost1ConversationProcess>(),       row<GenericGhost2ConversationProcess>(),
        row<GenericCultMemberConversationProcess>(),   row<GenericChildMaleConversationProcess>(),
        row<GenericChildFemaleConversationProcess>(),  row<GenericMinerConversationProcess>(),
        row<GendryConversationProcess>(),              row<GenericPeasantMaleConversationProcess>(),
        row<GenericPeasantFemaleConversationProcess>(), row<GenericGuardConversationProcess>(),
        row<GenericGaolGuardConversationProcess>(),     row<ShrineHumilityConversationProcess>(),
        row<ShrineSpiritualityConversationProcess>(),  row<ShrineJusticeConversationProcess>(),
        row<ShrineValorConversationProcess>(),         row<ShrineHonorConversationProcess>(),
        row<CircleStonesConversationProcess>(),        row<QuestionsProcess>(),
        row<VudizorConversationProcess>(),             row<CorvinaConversationProcess>(),
        row<TamselConversationProcess>(),              row<RiruraConversationProcess>(),
        row<CorvinaCourtConversationProcess>(),        row<CorvinaDressConversationProcess>(),
        row<DureviririConversationProcess>(),          row<CalanConversationProcess>(),
        row<BrockConversationProcess>(),               row<ElizabethConversationProcess>(),
        // Thornwick
        row<DesbetConversationProcess>(),  row<EustusConversationProcess>(),  row<GreyConversationProcess>(),
        row<JeanPaulConversationProcess>(), row<KorvessalConversationProcess>(), row<VuvedorConversationProcess>(),
        row<TeresaConversationProcess>(), row<ThornwickGenericMaleConversationProcess>(),
        row<ThornwickGenericFemaleConversationProcess>(), row<LucConversationProcess>(),
        row<SvenConversationProcess>(), row<HarrisonConversationProcess>(), row<LucyConversationProcess>(),
        row<JamesConversationProcess>(), row<ElainaConversationProcess>(),
        // Ravuvor
        row<AmandeConversationProcess>(),   row<DurirConversationProcess>(),     row<EmileConversationProcess>(),
        row<LandisConversationProcess>(),   row<LindoniaConversationProcess>(),  row<LorenceConversationProcess>(),
        row<LuceroConversationProcess>(),   row<LucianConversationProcess>(),    row<MyreaConversationProcess>(),
        row<RaphaelConversationProcess>(),  row<RupertConversationProcess>(),    row<SalvadorConversationProcess>(),
        row<SergioConversationProcess>(),   row<SynnoveaConversationProcess>(),
        row<RavuvorGenericFemaleConversationProcess>(), row<RavuvorGenericMaleConversationProcess>(),
        row<VidosConversationProcess>(),    row<VirgilConversationProcess>(),
        // the roads and the fishermen
        row<WorldTravelerGenericMaleConversationProcess>(), row<WorldTravelerGenericFemaleConversationProcess>(),
        row<UmbertoConversationProcess>(),  row<MarekConversationProcess>(),     row<PellyConversationProcess>(),
        row<MariaConversationProcess>(),
        // the gargoyle city
        row<GenericGargoyleConversationProcess>(), row<GenericGargoyleGuardConversationProcess>(),
        row<ValkadeshConversationProcess>(),       row<VoreshConversationProcess>(),
        row<ThaddolConversationProcess>(),         row<ZhahConversationProcess>(),
        row<OstrevanConversationProcess>(),        row<NamelessConversationProcess>(),
        row<GrondConversationProcess>(),           row<YastarConversationProcess>(),
        row<CleoConversationProcess>(),
        row<RichterConversationProcess>(),
        row<ShrineHonestyConversationProcess>(),       row<ShrineSacrificeConversationProcess>(),
        row<ShrineCompassionConversationProcess>(),    row<BellaConversationProcess>(),
        row<AshlingConversationProcess>(),             row<WilmaConversationProcess>(),
        row<BarnyConversationProcess>(),               row<TristanConversationProcess>(),
        row<UghConversationProcess>(),                 row<GoblinBossConversationProcess>(),
        row<HayleyConversationProcess>(),              row<PegLegJoeConversationProcess>(),
        row<MarnaConversationProcess>(),               row<MarkusConversationProcess>(),
        row<JanusConversationProcess>(),               row<PhillipaConversationProcess>(),
        row<KyraConversationProcess>(),                row<VezereveGenericFemaleConversationProcess>(),
        row<TommyConversationProcess>(),               row<LindaConversationProcess>(),
        row<ByronConversationProcess>(),               row<EllaConversationProcess>(),
        row<EnilesConversationProcess>(),              row<DuncanConversationProcess>(),
        row<OracleConversationProcess>(),              row<RandolasConversationProcess>(),
        row<SelineGhostConversationProcess>(),         row<LeelandConversationProcess>(),
        row<SelineConversationProcess>(),              row<JoshuaConversationProcess>(),
        row<BatistaConversationProcess>(),             row<TydusConversationProcess>(),
        row<GypsyConversationProcess>(),
        row<RuvuzoriConversationProcess>(),            row<UsurperConversationProcess>(),
        row<SentinelConversationProcess>(),            row<RestlessSpiritConversationProcess>(),
        row<TamsinConversationProcess>(),              row<TamsinGhostConversationProcess>(),
        row<OrielConversationProcess>(),               row<OrielGhostConversationProcess>(),
        row<AldericConversationProcess>(),             row<AldericGhostConversationProcess>(),
        row<CiredlaConversationProcess>(),             row<DurirGhostConversationProcess>(),
        row<DuzaruzConversationProcess>(),             row<DuzaruzVoiceConversationProcess>(),
        row<LeiroConversationProcess>(),               row<NismatConversationProcess>(),
        row<EveConversationProcess>(),                 row<ColandoConversationProcess>(),
        row<AgmarConversationProcess>(),
        // the capital: the jail, Scornhold, Lakemere's cell and the townsfolk
        row<TysonConversationProcess>(),       row<ThadiousConversationProcess>(),
        row<Skeleton1ConversationProcess>(),   row<Skeleton2ConversationProcess>(),
        row<SionaConversationProcess>(),       row<SimonConversationProcess>(),
        row<NicodemusConversationProcess>(),   row<OoliConversationProcess>(),
        row<OrsonConversationProcess>(),       row<OlwynConversationProcess>(),
        row<PeiterConversationProcess>(),      row<TobrinConversationProcess>(),
        row<OlsenConversationProcess>(),       row<LeonConversationProcess>(),
        row<HansConversationProcess>(),        row<JastralConversationProcess>(),
        row<JarlathConversationProcess>(),     row<JaredConversationProcess>(),
        // Darevuz
        row<SgtLambertConversationProcess>(),
        row<SirErisConversationProcess>(),
        row<SirArtosConversationProcess>(),
        row<SirReynaldConversationProcess>(),
        row<SirReynaldGhostConversationProcess>(),
        row<DemonTriumvirateConversationProcess>(),
        row<GenericDemonTriumvirateConversationProcess>(),
        row<MeranthonConversationProcess>(),
        row<LiselleConversationProcess>(),
        row<OldJakConversationProcess>(),
        row<SirRobinConversationProcess>(),
        // the dragon dungeon and the dungeons' keepers
        row<ZeroririConversationProcess>(),
        row<SapheraConversationProcess>(),
        row<DartaneConversationProcess>(),
        row<BaneConversationProcess>(),
        row<AdreannaConversationProcess>(),
        row<MollyConversationProcess>(),
        row<LotharConversationProcess>(),
        row<KhelerethConversationProcess>(),
        row<GroldekConversationProcess>(),
        row<LyssaConversationProcess>(),
        row<ScaleguardOrrikConversationProcess>(),
        row<CiaraConversationProcess>(),
        row<BakuraConversationProcess>(),
        // the capital's tavern and impostor, townsfolk in need, traders, Scornhold's captives, the drowned crew
        row<DaraConversationProcess>(), row<AngusConversationProcess>(), row<EvidiousConversationProcess>(),
        row<FarmerBobConversationProcess>(), row<BrisellConversationProcess>(), row<FlannConversationProcess>(),
        row<ElvaConversationProcess>(), row<DermotConversationProcess>(), row<GiovanniConversationProcess>(),
        row<CameronConversationProcess>(), row<BaileyConversationProcess>(), row<CastroConversationProcess>(),
        row<FelixConversationProcess>(), row<CaptainBillConversationProcess>(), row<DaveyConversationProcess>(),
        // Rozezidad'o Rid
        row<DodozeviConversationProcess>(), row<WarrickConversationProcess>(), row<PearliConversationProcess>(),
        row<DunstonConversationProcess>(), row<AriaConversationProcess>(), row<MontegoConversationProcess>(),
        row<KatieConversationProcess>(), row<LinusConversationProcess>(), row<BrutusConversationProcess>(),
        row<AneassaConversationProcess>(), row<BjornConversationProcess>(), row<KeaganConversationProcess>(),
        row<HerzogConversationProcess>(), row<PhineusConversationProcess>(), row<JonahConversationProcess>(),
        row<JadeConversationProcess>(), row<SashaConversationProcess>(), row<OmarConversationProcess>(),
        row<GabeConversationProcess>(), row<FitzConversationProcess>(),
        row<BucDenGenericPirateMaleConversationProcess>(), row<BucDenGenericPirateFemaleConversationProcess>(),
        // the capital: the ruler and the mayor
        row<LordHarrowmereConversationProcess>(),
        row<AidonConversationProcess>(),
        // the capital: the shrine keeper, the exile policy, the castle household, the charity money,
        // the museum, the seer, the abbot and the mage
        row<SarahConversationProcess>(), row<MargeryConversationProcess>(), row<LydiaConversationProcess>(),
        row<MeribethConversationProcess>(), row<NimrondConversationProcess>(), row<RenaldConversationProcess>(),
        row<RoprickConversationProcess>(), row<RobisonConversationProcess>(), row<HenningtonConversationProcess>(),
        row<KellerConversationProcess>(), row<LauranaConversationProcess>(), row<ZizuConversationProcess>(),
        row<ZizuGhostConversationProcess>(), row<KimberlyConversationProcess>(), row<KilliganConversationProcess>(),
        row<AleenaConversationProcess>(), row<AltaraConversationProcess>(), row<AmoranthConversationProcess>(),
        row<AltomarConversationProcess>(),
        // the gypsy camp near Rerov and Lakemere
        row<LaszloConversationProcess>(),   row<IrinaConversationProcess>(),    row<MorgannaConversationProcess>(),
        row<RaxosConversationProcess>(),    row<GenericRerovGuardConversationProcess>(),
        row<IreneConversationProcess>(),    row<AlgarConversationProcess>(),    row<DaylaConversationProcess>(),
        row<VaclavConversationProcess>(),   row<ElenaConversationProcess>(),    row<AlaraConversationProcess>(),
        row<RerovGenericGypsyMaleConversationProcess>(), row<RerovGenericGypsyFemaleConversationProcess>(),
        // Zirezuv's talk is built only by the spirit-return ritual.
        {static_cast<std::uint16_t>(ZirezuvConversationProcess::Npc), talkNoop},
    };
    // A plain walk from the front is enough, because it runs only while tables() is being built,
    // once for each listed number. The answer is stored in the table row, so starting a talk later
    // never comes back to this search.
    for (const auto& [number, handler] : built) {
        // The first match ends the search. If two classes carried the same Npc value, the earlier
        // row would answer and the later one would never be reached, with no message about it, so
        // the numbers in this array have to be distinct.
        if (number == npc)
            return handler;
    }
    // Reached when no row matches. Answering with a real function instead of null keeps the NPC's
    // row callable and keeps it distinct from the closing row. Once a row for the number is added
    // above, this fallback no longer applies to it, and the lists in tables() need no change.
    return talkHandler;
}

// Expands a list of NPC numbers into one complete table: two neighbouring rows for each number, in
// list order, then a closing row. For {148, 60} the result is {148, 0, 0, talkNoop}, {148, 3, 0,
// handlerOf(148)}, {60, 0, 0, talkNoop}, {60, 3, 0, handlerOf(60)} and {0, 0, 0, nullptr}. An
// empty list would give the closing row alone.
std::vector<UsecodeHandlerRow> rowsFor(std::initializer_list<std::uint16_t> npcs)
{
    std::vector<UsecodeHandlerRow> rows;
    // Two rows for each number plus the closing one is the exact final size, so the pushes below
    // never move the vector: 14 numbers need 29 rows. This only saves work. If more rows per
    // number are added, the factor should follow, but the result would be right without it.
    rows.reserve(npcs.size() * 2 + 1);
    // The rows keep the order of the list, and nothing is sorted or merged. A number written twice
    // in one list would get its pair of rows twice, both pairs with the same handlers.
    for (std::uint16_t npc : npcs) {
        // Both rows of an NPC start with the same number and differ in the second field, 0 here
        // and 3 below. A search by number alone would stop at this row and do nothing, so whoever
        // looks up the dialogue has to match the second field as well.
        rows.push_back({npc, 0, 0, talkNoop});
        // This is the row that leads to the conversation. handlerOf is called now and its answer
        // stored, so the choice between a dialogue class, talkHandler and talkNoop is settled when
        // the table is built. For the Zirezuv number the stored handler is talkNoop, which makes
        // this row as quiet as the one before it.
        rows.push_back({npc, 3, 0, handlerOf(npc)});
    }
    // Closes the table for a reader that walks the rows until it meets a null handler. It is an
    // ordinary element of the vector and so is counted in the span's size: a loop over the whole
    // span reaches it too, and must stop or skip there instead of calling the handler.
    rows.push_back({0, 0, 0, nullptr});
    // The caller takes over the vector with its rows; in tables() that makes the array element the
    // owner, and no second copy of the rows is kept.
    return rows;
}

// Gives access to the one set of tables. Because the array is a local static, it is built at first
// use and not during program start-up, so it does not depend on the order in which other files set
// up their globals. The language also guarantees a single build if several threads make the first
// call together.
const std::array<std::vector<UsecodeHandlerRow>, talkTableCount>& tables()
{
    // The position of a list is its table number less one: the first list is table 1 and the
    // twelfth, {148, 60}, is table 12. Moving or inserting a list therefore renumbers those after
    // it for every caller of talkTable. The array has talkTableCount elements, so a list too many
    // does not compile, while a list too few would leave the last tables as empty vectors without
    // even a closing row.
    static const std::array<std::vector<UsecodeHandlerRow>, talkTableCount> all = {
        rowsFor({27, 22, 91, 13, 3, 116, 284, 24, 118, 289, 101, 182, 166, 227, 286, 49, 264, 100, 40,
                 82, 295, 133, 55, 200, 258, 260, 136, 257, 216, 88, 94, 42, 1, 150, 261, 223, 259, 138,
                 141, 57, 132, 38, 226, 171, 285, 115, 135, 83, 291, 119, 283, 262, 263, 265, 256}),
        rowsFor({342, 347, 341, 346, 167, 168, 348, 156, 351, 339, 189, 335, 337, 343, 345, 336, 350,
                 338, 344, 36, 340, 349}),
        rowsFor({12, 30, 41, 25, 81, 39, 11, 7, 169, 170, 62, 26, 58, 23}),
        rowsFor({290, 20, 240, 146, 96, 71, 276, 280, 278, 147, 65, 93, 95, 279, 162, 292, 72, 282,
                 281, 294, 275, 273}),
        rowsFor({270, 129, 174, 272, 246, 84, 268, 269, 109}),
        rowsFor({90, 243, 244, 29, 311, 310, 122, 112, 31, 70, 312, 308, 89, 225, 313, 309, 211, 218,
                 321, 322}),
        rowsFor({333, 107, 157, 54, 176, 67, 68, 180, 63, 64, 48, 143}),
        rowsFor({173, 221, 241, 233, 232, 228, 230, 181, 229, 231, 51, 188, 139, 172, 163, 164}),
        rowsFor({238, 316, 77, 179, 99, 161, 102, 113, 319, 124, 236, 235, 117, 75, 79, 277, 318, 253,
                 302, 66, 69, 254, 303, 85, 74, 78, 332, 98, 334, 177, 160, 121, 215, 53, 153, 80, 178,
                 305, 306, 104, 126, 325, 331, 111, 18, 9, 114, 92, 307, 237, 6, 239, 59, 127, 324, 52,
                 151, 159, 175}),
        rowsFor({245, 249, 248, 250, 252, 247}),
        rowsFor({213, 330, 61, 131, 21, 5, 190, 10, 217, 128}),
        rowsFor({148, 60}),
    };
    // Returned by reference, so talkTable's spans point into this array and not into a temporary
    // copy that would be gone by the time the caller read it.
    return all;
}

} // namespace

// Tables are numbered from 1. The span owns nothing; it looks into a vector that tables() keeps
// and never alters, so callers may hold on to it and need not free it. The first valid call pays
// for building all the tables, whichever one it asks for, and later calls allocate nothing.
std::span<const UsecodeHandlerRow> talkTable(int n)
{
    // Checked before tables() is touched, so a bad number neither builds the tables nor indexes
    // outside the array; 0 would otherwise turn into a huge unsigned index below. The answer for
    // such a number is a span of size 0, which has no closing row, so a caller has to look at the
    // size before reading a first row.
    if (n < 1 || n > talkTableCount)
        return {};
    // The check above makes n - 1 non-negative, so the cast cannot wrap. For n = 12 the index is
    // 11, the list {148, 60}, and the vector turns into a span of 5 rows: two for each of the two
    // NPCs and the closing one.
    return tables()[static_cast<std::size_t>(n - 1)];
}

// The handler that handlerOf gives a listed NPC without a dialogue class. It starts no
// conversation and changes nothing in the game; its one effect is the log line. Unlike
// reportMissingTalkHook it keeps no record of what it has reported, so talking to the same NPC
// again logs again.
void talkHandler(UsecodeArgs* args)
{
    // Two things may be absent: the arguments themselves and the item they refer to. Testing args
    // first keeps the member access from going through a null pointer, and both cases end as a
    // null npc.
    const Item* npc = args ? args->item.get() : nullptr;
    // Without an item there is no number to report, so the call ends silently. Otherwise the
    // item's type() is printed as the NPC number: type 27 gives "talkHandler - NPC 27 has no
    // conversation yet". That number is the one to look for when deciding which class still needs
    // a row in handlerOf.
    if (npc)
        logMessage("talkHandler - NPC %d has no conversation yet", npc->type());
}
